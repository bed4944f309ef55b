#pragma once
// What the game's windows ask of the window system, by intent, through one policy for the
// application: on X11 Qt's calls and the window manager's notes (EWMH); elsewhere Qt's calls
// alone, natively on Wayland and on Qt's offscreen platform. The windows never ask which it is.

#include <QObject>
#include <functional>

class QApplication;
class QWidget;
class QWindow;

namespace ziruded {

// A secondary window as the policy keeps it: shown in front or under its owner, going and
// coming with the owner, and with no taskbar entry of its own where the game has a say. A child
// of the window, made by WindowPolicy::keep() before the window is first shown.
class OwnedWindow : public QObject {
public:
    // The window this one follows and hands the activation back to; none until set.
    virtual void setOwner(QWidget* owner) = 0;
    // Shows it in front and active (centred on the screen the first time, where the game places
    // its windows).
    virtual void showInFront() = 0;
    // Shows it as showInFront() does, but under the owner, shown already, leaving it the
    // activation.
    virtual void showUnderOwner() = 0;
    // The owner was minimised or restored, as Qt tells: while it is minimised this one, if
    // shown, is out of sight; when it is restored this one comes back where it was, above or
    // below it as before, and leaves it the activation.
    virtual void followOwner() = 0;
    // Hides it; the owner, if shown, gets back the activation this one had.
    virtual void hideAndHandBack() = 0;
    // The window it keeps.
    QWidget& window() const;
    // That window's QWindow, its native window made now if not yet.
    QWindow& handle() const;

protected:
    explicit OwnedWindow(QWidget& window);
};

class WindowPolicy : public QObject {
public:
    // Shows MAIN, the main window, at its size, centred on the screen, and active.
    virtual void showCentred(QWidget& main) = 0;
    // Makes WINDOW's keeper, a secondary window's; call once, before the window is first shown.
    virtual OwnedWindow* keep(QWidget& window) = 0;
    // Shows both windows at start-up, MAIN on top and active, the secondary window under it:
    // MAKE_SECONDARY makes that window, with its keeper, when the policy is ready for it.
    virtual void showAtStart(QWidget& main, std::function<OwnedWindow&()> makeSecondary) = 0;

protected:
    using QObject::QObject;
};

// The application's window policy, for the window system Qt runs on: made at the first call, a
// child of the application.
WindowPolicy& windowPolicy();

// Sets APP up for the window system Qt runs on, before any window: its window policy chosen if
// not yet, and natively on Wayland Qt 6.4's windows hidden, and its connection closed, only once
// their reads are done (waylandhide.h).
void setUpWindowSystem(QApplication& app);

}  // namespace ziruded
