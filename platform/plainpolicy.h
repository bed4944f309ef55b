#pragma once
// The window policy in Qt's calls alone. Where Qt lets the program place, stack and activate its
// windows (its offscreen platform), the game does, and follows a minimise as Qt tells it; there
// is no taskbar or workspace to speak of. Natively on Wayland the compositor places, stacks and
// activates the windows and tells no minimise: the game shows them, a window it brings to the
// front is mapped anew, and the help window stays where it is when the main window goes.

#include <QPointer>

#include "windowpolicy.h"

namespace ziruded {

class PlainWindowPolicy final : public WindowPolicy {
public:
    // Who places, stacks and activates the windows.
    enum class Placing { ByTheGame, ByTheCompositor };
    PlainWindowPolicy(QObject* parent, Placing placing);

    void showCentred(QWidget& main) override;
    OwnedWindow* keep(QWidget& window) override;
    void showAtStart(QWidget& main, std::function<OwnedWindow&()> makeSecondary) override;

private:
    Placing placing_;
};

// Centres WINDOW, at its size, on its screen's available area.
void centreOnScreen(QWidget& window);

// The start where the game stacks the windows: POLICY shows MAIN first; the secondary window is
// made once MAIN has drawn itself, out of the way of its first paint, and shown under it.
void showMainFirst(WindowPolicy& policy, QWidget& main, std::function<OwnedWindow&()> makeSecondary);

// A secondary window that the game places, stacks and activates with Qt's calls: centred the
// first time it is shown; mapped without asking for the activation, and put under the owner or
// in front once mapped; hidden while the owner is minimised.
class GamePlacedWindow : public OwnedWindow {
public:
    explicit GamePlacedWindow(QWidget& window);

    void setOwner(QWidget* owner) override { owner_ = owner; }
    void showInFront() override;
    void showUnderOwner() override;
    void followOwner() override;
    void hideAndHandBack() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Mapped as a window that did not take the activation, and put back in its place.
    virtual void mappedInPlace() {}
    // Puts it above or below the owner.
    void restack(bool aboveOwner);

    QWidget& window_;
    QPointer<QWidget> owner_;
    bool aboveOwner_ = false;  // in the stacking order last told with both; Qt alone tells none

private:
    // Where it goes back, above or below the owner.
    enum class Back { None, BelowOwner, AboveOwner };
    // Shown, put in place once mapped.
    void showThenRestack(Back to);
    void placeOnce();

    Back back_ = Back::None;       // while the owner is minimised; none when it was not shown
    Back restackTo_ = Back::None;  // once shown again, until it is mapped
    bool placed_ = false;
};

}  // namespace ziruded
