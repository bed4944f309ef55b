#pragma once
// Which window system Qt runs on, Qt's platform chosen before it starts, and the X11 window
// manager's notes that the X11 window policy sends beyond Qt's own hints.

#include <functional>

class QObject;
class QWidget;

namespace ziruded {

// The window system under Qt's platform: the one place that tells them apart. The windows ask
// by intent instead, through the window policy (windowpolicy.h).
enum class WindowSystem { X11, Wayland, Other };
WindowSystem windowSystem();

// Sets Qt's platform before QApplication is made: an X display wherever one answers (DISPLAY),
// in a Wayland session too (XWayland), where the game keeps its window places, stacking and
// activation; Qt goes on to Wayland when X does not answer. A platform the user chose wins.
// Qt's X11 paints go as plain PutImage requests.
void chooseQtPlatform();

// The X11 window manager's notes, through Qt's xcb platform: the X11 window policy alone calls
// them (platform/x11policy.h). Each sends nothing when the X server did not answer for the atoms.

// Lets the window manager minimise WINDOW (a taskbar button does), while its frame keeps no
// minimise button. Qt announces the minimise function only with the button, and some window
// managers (mutter) refuse to minimise a window that does not announce it. Makes the native
// window; call before it is shown. Reads back Qt's hints: one wait for the X server.
void allowTaskbarMinimise(QWidget* window);

// The window managers' own notes on a secondary window. None waits for the X server unless it
// says so.

// Asks the window manager to leave WINDOW out of the taskbar and the pager. Call before each
// show (from the show event), while the window is withdrawn: it replaces the states the window
// had, which a window manager forgets when the window is hidden; Qt adds its own at the map.
void skipTaskbarAndPager(QWidget* window);

// Puts WINDOW on OTHER's workspace; while WINDOW is hidden, on the one it is shown on next.
// Nothing while OTHER is on no workspace yet. Reads both windows' workspaces: one wait for the
// X server.
void putOnWorkspaceOf(QWidget* window, const QWidget* other);

// Calls ON_MOVE each time the window manager moves WINDOW to another workspace; not for the
// workspace it gives WINDOW when it starts managing it. Start it before WINDOW is shown, or once
// it is exposed (managed already). The watch ends with OWNER.
void watchWorkspace(QObject* owner, const QWidget* window, std::function<void()> onMove);

// Calls ON_ORDER with whether WINDOW is above OTHER each time the window manager tells a
// stacking order that lists both, while WINDOW is shown; hidden, it asks for none. The answer
// comes with a later event, never waited for. The watch ends with WINDOW.
void watchStacking(QWidget* window, const QWidget* other, std::function<void(bool above)> onOrder);

// Keeps from Qt what the window manager says of WINDOW's state (WM_STATE, _NET_WM_STATE), for
// a window that only the program shows and hides. Qt's xcb platform (6.4.2 and 6.8.2 alike) takes
// a window that the window manager hides on another workspace (mutter: WM_STATE Iconic) for
// minimised, and once hidden by the program, shows it again asking for it minimised
// (_NET_WM_STATE_HIDDEN): kept whatever the Qt.
void keepWindowManagerStatesFromQt(QWidget* window);

// Tells Qt where WINDOW is on the screen each time the window manager has mapped it, from the
// X server. Qt 6.4's xcb platform takes the place from the ConfigureNotify that a move of the
// unmapped window brings, asking the server then where the window is on the root; under openbox
// the answer may come while the window is in its new frame, not yet moved to its place, and
// openbox, which shows the window where it asked to be, sends no synthetic ConfigureNotify after.
// One wait for the X server at each map.
void tellQtWhereMapped(QWidget* window);

// Withdraws the demand for the player's attention that a window manager puts on a window it
// maps without activating it (mutter, KWin).
void stopDemandingAttention(const QWidget* window);

}  // namespace ziruded
