#pragma once
// What the window manager is told about a window beyond Qt's own hints.

class QWidget;

namespace ziruded {

// Lets the window manager minimise WINDOW (a taskbar button does), while its frame keeps no
// minimise button. Qt announces the minimise function only with the button, and some window
// managers (mutter) refuse to minimise a window that does not announce it. X11 only; does
// nothing on other platforms. Call after the native window exists, before it is shown.
void allowTaskbarMinimise(QWidget* window);

}  // namespace ziruded
