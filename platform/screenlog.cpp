#include "screenlog.h"

namespace ziruded {

// Info and debug are off unless the rules turn them on: the game says nothing by default.
Q_LOGGING_CATEGORY(screenLog, "ziruded.screen", QtWarningMsg)

}  // namespace ziruded
