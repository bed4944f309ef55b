#pragma once
// What the window system lets the game do with its own windows, and what it is told of them
// beyond Qt's own hints.

#include <QGuiApplication>

class QWidget;

namespace ziruded {

// On Wayland the compositor alone places, stacks and activates the windows: the game neither
// asks nor is told where they are.
inline bool compositorPlacesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Lets the window manager minimise WINDOW (a taskbar button does), while its frame keeps no
// minimise button. Qt announces the minimise function only with the button, and some window
// managers (mutter) refuse to minimise a window that does not announce it. X11 only; does
// nothing on other platforms. Call after the native window exists, before it is shown.
void allowTaskbarMinimise(QWidget* window);

}  // namespace ziruded
