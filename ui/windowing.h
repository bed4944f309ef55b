#pragma once
// What the window system lets the game do with its own windows.

#include <QGuiApplication>

namespace ziruded {

// On Wayland the compositor alone places, stacks and activates the windows: the game neither
// asks nor is told where they are.
inline bool compositorPlacesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace ziruded
