#include "x11policy.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "windowing.h"
#include "x11.h"

namespace ziruded {

namespace {

// How long to wait for the window manager's frame. A busy machine can keep a compositing window
// manager from framing the window for over a second; the player's first press or key ends the
// wait sooner.
constexpr int kFramePlacingMs = 5000;
constexpr int kFrameRetryMs = 20;

// Centres a shown window's frame, title bar included, once the window manager has framed it:
// tried at each exposure, then every few milliseconds for a short while, and never later, nor
// once the player has pressed a button or a key in it: the window does not jump in the middle
// of a game. Starts with the window's native window made; goes once done.
class FrameCentring final : public QObject {
public:
    static constexpr QLatin1StringView kName{"frame centring"};

    explicit FrameCentring(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(kName);
        window_.windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_.windowHandle()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress: stop(); break;  // the game has begun where the window is
        case QEvent::Expose: centre(); break;
        default: break;
        }
        return false;
    }

private:
    void centre() {
        if (!placing_) return;
        // The platform window's margins, read afresh: the widget's own frame geometry is updated
        // only on a move, and KWin tells the frame's size after the window's first exposure.
        const QMargins margins = window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
        if (margins.isNull()) {  // no frame yet, or none at all
            if (deadline_.hasExpired())
                stop();
            else
                QTimer::singleShot(kFrameRetryMs, this, &FrameCentring::centre);
            return;
        }
        stop();
        QRect centred = window_.geometry().marginsAdded(margins);
        centred.moveCenter(window_.screen()->availableGeometry().center());
        // The client area's place, which every window manager takes as it is (KWin may take a
        // frame's place for the client's when its size is not yet known to the widget).
        window_.windowHandle()->setPosition(centred.topLeft() + QPoint(margins.left(), margins.top()));
    }

    void stop() {
        if (!std::exchange(placing_, false)) return;
        if (window_.windowHandle()) window_.windowHandle()->removeEventFilter(this);
        deleteLater();
    }

    QWidget& window_;
    QDeadlineTimer deadline_{kFramePlacingMs};
    bool placing_ = true;
};

// The help window as the game places it, with the window manager's notes besides.
class X11OwnedWindow final : public GamePlacedWindow {
public:
    explicit X11OwnedWindow(QWidget& window) : GamePlacedWindow(window) {
        // Made before it is placed, it is moved while unmapped: Qt may be left with the place of
        // the window manager's frame before its move (openbox).
        tellQtWhereMapped(&window_);
        window_.installEventFilter(this);
    }

    // Follows the owner to its workspace too.
    void setOwner(QWidget* owner) override {
        GamePlacedWindow::setOwner(owner);
        if (!owner) return;
        watchWorkspace(this, owner, [this] { followOwnerToWorkspace(); });
        watchStacking(&window_, owner, [this](bool above) { aboveOwner_ = above; });
        keepWindowManagerStatesFromQt(&window_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shown by the program (not restored by the platform), before the window manager maps
        // it: what it forgot of the window when it was hidden.
        if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
            skipTaskbarAndPager(&window_);
            if (owner_) putOnWorkspaceOf(&window_, owner_);
        }
        return GamePlacedWindow::eventFilter(watched, event);
    }

    void mappedInPlace() override { stopDemandingAttention(&window_); }

private:
    // The window manager moved the owner to another workspace. Hidden, it is shown on the
    // owner's workspace (at its show).
    void followOwnerToWorkspace() {
        if (!window_.isVisible() || !owner_) return;
        // Window managers raise a window they move (openbox, KWin): the order from before the move.
        const bool above = aboveOwner_;
        putOnWorkspaceOf(&window_, owner_);
        restack(above);
    }
};

}  // namespace

X11WindowPolicy::X11WindowPolicy(QObject* parent) : WindowPolicy(parent) { x11::internAtoms(); }

void X11WindowPolicy::showCentred(QWidget& main) {
    main.adjustSize();
    centreOnScreen(main);
    main.winId();  // its native window, made now, at its place
    allowTaskbarMinimise(&main);
    delete main.findChild<QObject*>(FrameCentring::kName, Qt::FindDirectChildrenOnly);  // shown centred before
    new FrameCentring(main);
    main.show();
    main.activateWindow();
}

OwnedWindow* X11WindowPolicy::keep(QWidget& window) { return new X11OwnedWindow(window); }

void X11WindowPolicy::showAtStart(QWidget& main, std::function<OwnedWindow&()> makeSecondary) {
    showMainFirst(*this, main, std::move(makeSecondary));
}

}  // namespace ziruded
