#include "waylandhide.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <wayland-client.h>

#include "screenlog.h"
#include "windowing.h"

namespace ziruded {

namespace {

// Qt's own wait for a frame callback, after which it takes the window for unexposed.
constexpr int kFrameCallbackTimeoutMs = 100;
constexpr unsigned long kPollMicroseconds = 500;

// Whether WINDOW was sent an update request, which Qt's Wayland plugin delivers only while it
// waits for no frame callback of the window. Swallowed: the window is on its way out.
class UpdateWatch : public QObject {
public:
    explicit UpdateWatch(QWindow* window) : window_(window) { window_->installEventFilter(this); }
    ~UpdateWatch() override { window_->removeEventFilter(this); }
    UpdateWatch(const UpdateWatch&) = delete;
    UpdateWatch& operator=(const UpdateWatch&) = delete;

    bool delivered() const { return delivered_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return false;
        delivered_ = true;
        return true;
    }

private:
    QWindow* window_;
    bool delivered_ = false;
};

// Waits until the plugin has taken the answer to WINDOW's last frame callback, if one is
// outstanding. Meanwhile only the plugin's own queued calls for this window run, no tick and no
// input: safe from inside a widget's destructor.
void awaitFrameCallback(QWindow* window) {
    QPlatformWindow* platform = window->handle();
    // The plugin's window is a QObject too; its event thread queues its calls to it.
    auto* plugin = dynamic_cast<QObject*>(platform);
    if (!plugin) return;
    const UpdateWatch watch(window);
    window->requestUpdate();
    const QDeadlineTimer deadline(kFrameCallbackTimeoutMs);
    for (;;) {
        QCoreApplication::sendPostedEvents(plugin, QEvent::MetaCall);
        if (watch.delivered()) return;
        if (deadline.hasExpired()) break;
        // An answer that comes to a window being hidden delivers no update: ask again.
        platform->requestUpdate();
        QThread::usleep(kPollMicroseconds);
    }
    qCInfo(screenLog, "a window is hidden with its last frame unanswered by the compositor");
}

// Watches each window as Qt makes its native window.
class HideGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                // Emitted before Qt hides the native window and takes its surface.
                connect(window, &QWindow::visibleChanged, this, &HideGuard::visibleChanged, Qt::UniqueConnection);
        }
        return false;
    }

private:
    void visibleChanged(bool visible) {
        if (!visible) awaitFrameCallback(static_cast<QWindow*>(sender()));
    }
};

}  // namespace

void settleFramesBeforeHiding(QApplication& app) {
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (windowSystem() == WindowSystem::Wayland) app.installEventFilter(new HideGuard(&app));
#else
    // Qt 6.5 on takes the answer and the surface under one lock: hidden mid-frame, nothing breaks.
    Q_UNUSED(app);
#endif
}

void finishReadsBeforeExit(QApplication& app) {
    Q_UNUSED(app);
    // Qt 6.8's event threads are those of 6.4 and hang alike without it (Alt+F4 under mutter).
    if (windowSystem() != WindowSystem::Wayland) return;
    qAddPostRoutine([] {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                               : nullptr;
        // Done only once every reader, the event thread too, has read.
        if (display) wl_display_roundtrip(display);
    });
}

}  // namespace ziruded
