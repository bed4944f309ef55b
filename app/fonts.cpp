/*
 * Wraps fontconfig's start-up, keeping its header from callers.
 */
#include "fonts.h"

#include <fontconfig/fontconfig.h>

namespace ziruded {

// Once the configuration is loaded, FcInit does nothing.
void loadFontConfig() { FcInit(); }

}  // namespace ziruded
