#pragma once
// What the window system lets the game do with its own windows, and what it is told of them
// beyond Qt's own hints.

#include <QGuiApplication>
#include <functional>
#include <optional>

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

// The window managers' own notes on a secondary window: the functions below are X11 only and
// do nothing on other platforms (a Wayland client has no say in any of it).

// Asks the window manager to leave WINDOW out of the taskbar and the pager. Call before each
// show (from the show event): a window manager forgets it when the window is hidden.
void skipTaskbarAndPager(QWidget* window);

// Puts WINDOW on OTHER's workspace; while WINDOW is hidden, on the one it is shown on next.
// Nothing while OTHER is on no workspace yet.
void putOnWorkspaceOf(QWidget* window, const QWidget* other);

// Calls ON_MOVE each time the window manager moves WINDOW to another workspace. The watch ends
// with OWNER.
void watchWorkspace(QObject* owner, const QWidget* window, std::function<void()> onMove);

// Calls ON_CHANGE each time the window manager tells a new stacking order. The watch ends with
// OWNER.
void watchStacking(QObject* owner, std::function<void()> onChange);

// Keeps from Qt what the window manager says of WINDOW's state (WM_STATE, _NET_WM_STATE), for
// a window that only the program shows and hides. Qt takes a window that the window manager
// hides on another workspace (mutter) for minimised, and once hidden by the program, shows it
// again asking for it minimised.
void keepWindowManagerStatesFromQt(QWidget* window);

// Withdraws the demand for the player's attention that a window manager puts on a window it
// maps without activating it (mutter, KWin).
void stopDemandingAttention(const QWidget* window);

// Whether WINDOW is above OTHER in the window manager's stacking order; none when it does not
// list both.
std::optional<bool> stackedAbove(const QWidget* window, const QWidget* other);

}  // namespace ziruded
