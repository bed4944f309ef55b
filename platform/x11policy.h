#pragma once
// The window policy on X11: Qt's calls, as where the game places its windows, and the window
// manager's notes (EWMH) besides: the main window's frame centred once framed and minimisable
// from the taskbar; the help window out of the taskbar and the pager, on the owner's workspace
// and following it there, put back above or below it as the window manager last told.

#include "plainpolicy.h"

namespace ziruded {

class X11WindowPolicy final : public WindowPolicy {
public:
    // Asks the window manager's names now, so that the answers are in by the time the windows
    // need them.
    explicit X11WindowPolicy(QObject* parent);

    void showCentred(QWidget& main) override;
    OwnedWindow* keep(QWidget& window) override;
    void showAtStart(QWidget& main, std::function<OwnedWindow&()> makeSecondary) override;
};

}  // namespace ziruded
