#include "windowwatch.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "screenlog.h"

namespace ziruded {

namespace {

// Watches a shown window for its first exposure, which Qt paints right after the filters.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> action)
        : QObject(&window), window_(window), action_(std::move(action)) {
        window_.windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Expose || !window_.windowHandle()->isExposed()) return false;
        window_.windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, &window_, std::move(action_));
        deleteLater();
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> action_;
};

// Watches a window, drawn once, until the compositor has mapped it: until it activates it, or
// answers a second picture of it, asked for once it had answered the first. One answered picture
// may come before the compositor maps the window (mutter answers a window's first frame and maps
// it at its next one); a picture asked for after that answer comes back only once the window has
// been mapped. Qt delivers an update request only while it waits for no answer to a picture of
// the window, or, once it has given up waiting (100 ms) and taken the window for hidden, exposes
// it again when the answer comes.
class MappedWatch final : public QObject {
public:
    static constexpr int kLongestMapWaitMs = 2000;

    MappedWatch(QWidget& window, std::function<void()> action)
        : QObject(&window), window_(window), action_(std::move(action)) {
        QWindow* handle = window_.windowHandle();
        handle->installEventFilter(this);
        connect(handle, &QWindow::activeChanged, this, [this] {
            if (window_.windowHandle()->isActive()) finish();
        });
        handle->requestUpdate();
        // A compositor that says nothing of the window must not keep the game off the screen.
        QTimer::singleShot(kLongestMapWaitMs, this, [this] {
            if (done_) return;  // finished, its deletion still to come
            qCInfo(screenLog, "the compositor did not tell that the help window is mapped");
            finish();
        });
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const bool answered = event->type() == QEvent::UpdateRequest ||
                              (event->type() == QEvent::Expose && window_.windowHandle()->isExposed());
        if (!answered || done_) return false;
        if (std::exchange(secondAsked_, true)) {
            finish();
            return false;  // Qt still paints what changed meanwhile
        }
        window_.repaint();  // sent now, its answer awaited
        window_.windowHandle()->requestUpdate();
        return false;
    }

private:
    void finish() {
        if (std::exchange(done_, true)) return;
        window_.windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, &window_, std::move(action_));
        deleteLater();
    }

    QWidget& window_;
    std::function<void()> action_;
    bool secondAsked_ = false;
    bool done_ = false;
};

}  // namespace

void afterFirstPaint(QWidget& window, std::function<void()> action) { new FirstPaintWatch(window, std::move(action)); }

void afterMapped(QWidget& window, std::function<void()> action) { new MappedWatch(window, std::move(action)); }

}  // namespace ziruded
