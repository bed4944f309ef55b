#include "plainpolicy.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "windowwatch.h"

namespace ziruded {

namespace {

// A secondary window that the compositor places, stacks and activates. It is never told that its
// owner was minimised or restored, so it stays where it is; the compositor hands the activation
// back when it hides.
class CompositorPlacedWindow final : public OwnedWindow {
public:
    explicit CompositorPlacedWindow(QWidget& window) : OwnedWindow(window), window_(window) {}

    void setOwner(QWidget* /*owner*/) override {}
    // Mapped anew: the one way there to bring a window to the front and have it activated.
    void showInFront() override {
        if (window_.isVisible()) window_.hide();
        window_.show();
    }
    void showUnderOwner() override { window_.show(); }
    void followOwner() override {}
    void hideAndHandBack() override { window_.hide(); }

private:
    QWidget& window_;
};

}  // namespace

PlainWindowPolicy::PlainWindowPolicy(QObject* parent, Placing placing) : WindowPolicy(parent), placing_(placing) {}

void PlainWindowPolicy::showCentred(QWidget& main) {
    main.adjustSize();
    if (placing_ == Placing::ByTheCompositor) {
        main.show();
        return;
    }
    centreOnScreen(main);
    main.show();
    main.activateWindow();
}

OwnedWindow* PlainWindowPolicy::keep(QWidget& window) {
    if (placing_ == Placing::ByTheCompositor) return new CompositorPlacedWindow(window);
    return new GamePlacedWindow(window);
}

void PlainWindowPolicy::showAtStart(QWidget& main, std::function<OwnedWindow&()> makeSecondary) {
    if (placing_ == Placing::ByTheGame) {
        showMainFirst(*this, main, std::move(makeSecondary));
        return;
    }
    // There the last window mapped comes on top and takes the activation. The main window is
    // shown once the compositor has mapped the secondary one: mutter maps the windows that are
    // ready at its next frame in one go, and activates them in an order of its own (the help
    // window last, at times).
    OwnedWindow& secondary = makeSecondary();
    secondary.showInFront();
    QWidget& shown = secondary.window();
    afterFirstPaint(shown, [this, &main, &shown] { afterMapped(shown, [this, &main] { showCentred(main); }); });
}

void centreOnScreen(QWidget& window) {
    const QRect available = window.screen()->availableGeometry();
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), available));
}

void showMainFirst(WindowPolicy& policy, QWidget& main, std::function<OwnedWindow&()> makeSecondary) {
    policy.showCentred(main);
    afterFirstPaint(main, [makeSecondary = std::move(makeSecondary)] { makeSecondary().showUnderOwner(); });
}

GamePlacedWindow::GamePlacedWindow(QWidget& window) : OwnedWindow(window), window_(window) {
    // Mapped, it asks for no activation: shown with the owner restored, it leaves the owner
    // active; shown in front, it is activated on purpose. Read by Qt when it makes the native
    // window, so set before.
    window_.setAttribute(Qt::WA_ShowWithoutActivating);
}

void GamePlacedWindow::showInFront() {
    placeOnce();
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void GamePlacedWindow::showUnderOwner() {
    if (!owner_) {
        window_.show();
        return;
    }
    placeOnce();
    showThenRestack(Back::BelowOwner);
}

void GamePlacedWindow::followOwner() {
    if (!owner_) return;
    if (owner_->isMinimized()) {
        if (!window_.isVisible()) return;  // hidden by the player, or already gone with the owner
        back_ = aboveOwner_ ? Back::AboveOwner : Back::BelowOwner;
        restackTo_ = Back::None;
        window_.hide();
        return;
    }
    if (back_ == Back::None || window_.isVisible()) return;
    showThenRestack(std::exchange(back_, Back::None));
}

void GamePlacedWindow::hideAndHandBack() {
    const bool wasActive = window_.isActiveWindow();
    window_.hide();
    if (wasActive && owner_ && owner_->isVisible()) owner_->activateWindow();
}

void GamePlacedWindow::showThenRestack(Back to) {
    // Mapped without taking the activation from the owner (see the constructor), then put in
    // place once mapped.
    restackTo_ = to;
    handle().installEventFilter(this);
    window_.show();
}

bool GamePlacedWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.windowHandle() && event->type() == QEvent::Expose && window_.windowHandle()->isExposed() &&
        restackTo_ != Back::None) {
        // The window manager mapped it as a window that did not take the activation: on top, or
        // just below the active window and asking for attention (mutter, KWin).
        restack(std::exchange(restackTo_, Back::None) == Back::AboveOwner);
        mappedInPlace();
    }
    return OwnedWindow::eventFilter(watched, event);
}

void GamePlacedWindow::restack(bool aboveOwner) {
    if (!owner_) return;
    if (aboveOwner)
        window_.raise();
    else
        owner_->raise();
}

void GamePlacedWindow::placeOnce() {
    if (std::exchange(placed_, true)) return;
    centreOnScreen(window_);
}

}  // namespace ziruded
