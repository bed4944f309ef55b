#pragma once
// Watches of a window just shown, for the order the windows are shown in at start-up.

#include <functional>

class QWidget;

namespace ziruded {

// Runs ACTION once WINDOW, shown, has drawn itself for the first time.
void afterFirstPaint(QWidget& window, std::function<void()> action);

// Runs ACTION once the compositor has mapped WINDOW, shown and drawn once; after at most 2 s
// all the same, said on the screen log.
void afterMapped(QWidget& window, std::function<void()> action);

}  // namespace ziruded
