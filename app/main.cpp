// Start-up: the application, the main window (its timer, then the game's start values), the
// help window, both shown, and the event loop.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "aide1.h"
#include "application.h"
#include "fonts.h"
#include "screenlog.h"
#include "vimbal.h"
#include "windowing.h"

namespace {

// Qt draws only on screens of 15 bits or more (thousands of colours): on an 8-bit screen every
// paint fails, warns, and leaves the window black. Its own status, not 1 ("Quitter"); both
// manual pages name it.
constexpr int kLeastDepth = 15;
constexpr int kExitScreenTooFewColours = 3;

// Whether the game can draw on the primary screen; says why not in one line on stderr.
bool screenCanShowTheGame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen ? screen->depth() : kLeastDepth;  // Qt always has one, a stand-in at least
    if (depth >= kLeastDepth) return true;
    std::fprintf(stderr, "ziruded: this screen has %d-bit colour; the game needs %d-bit colour or more\n", depth,
                 kLeastDepth);
    return false;
}

// Watches a shown window for its first exposure, which Qt paints right after the filters.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action)) {
        window_->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Expose || !window_->windowHandle()->isExposed()) return false;
        window_->windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, window_, std::move(action_));
        deleteLater();
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> action_;
};

// Runs ACTION once WINDOW, shown, has drawn itself for the first time.
void afterFirstPaint(QWidget* window, std::function<void()> action) { new FirstPaintWatch(window, std::move(action)); }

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

    MappedWatch(QWidget* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action)) {
        QWindow* handle = window_->windowHandle();
        handle->installEventFilter(this);
        connect(handle, &QWindow::activeChanged, this, [this] {
            if (window_->windowHandle()->isActive()) finish();
        });
        handle->requestUpdate();
        // A compositor that says nothing of the window must not keep the game off the screen.
        QTimer::singleShot(kLongestMapWaitMs, this, [this] {
            if (done_) return;  // finished, its deletion still to come
            qCInfo(ziruded::screenLog, "the compositor did not tell that the help window is mapped");
            finish();
        });
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const bool answered = event->type() == QEvent::UpdateRequest ||
                              (event->type() == QEvent::Expose && window_->windowHandle()->isExposed());
        if (!answered || done_) return false;
        if (std::exchange(secondAsked_, true)) {
            finish();
            return false;  // Qt still paints what changed meanwhile
        }
        window_->repaint();  // sent now, its answer awaited
        window_->windowHandle()->requestUpdate();
        return false;
    }

private:
    void finish() {
        if (std::exchange(done_, true)) return;
        window_->windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, window_, std::move(action_));
        deleteLater();
    }

    QWidget* window_;
    std::function<void()> action_;
    bool secondAsked_ = false;
    bool done_ = false;
};

// Runs ACTION once the compositor has mapped WINDOW, shown and drawn once.
void afterMapped(QWidget* window, std::function<void()> action) { new MappedWatch(window, std::move(action)); }

}  // namespace

int main(int argc, char* argv[]) {
    // The picture's moves go straight to the window; Qt's own repaints are few and small. Plain
    // PutImage serves them: with shared memory, a paint over pixels the server has not read yet
    // waits for it (measured slower when every tick went through the backing store).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    // An X display, when there is one, even in a Wayland session (XWayland): there the game keeps
    // its window places, stacking and activation. Qt goes on to Wayland when X does not answer.
    // A platform the user chose wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // Qt's own event loop costs some 4 % fewer instructions per tick than GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");

    // Fontconfig reads the environment, which QApplication writes (the xcb connection takes
    // DESKTOP_STARTUP_ID out of it): so not beside it on another thread, but before it.
    ziruded::loadFontConfig();
    QApplication app(argc, argv);
    if (!screenCanShowTheGame()) return kExitScreenTooFewColours;  // before any window is made
    ziruded::setUpApplication(app);

    ziruded::Tvimbals ziruded;
    std::optional<ziruded::Tpourlaide> pourlaide;
    const auto buildHelpWindow = [&ziruded, &pourlaide] {
        pourlaide.emplace();
        pourlaide->setOwner(&ziruded);
        ziruded.setHelpWindow(&*pourlaide);
    };
    if (!ziruded::gameStacksWindows()) {
        // There the last window mapped comes on top and takes the activation. The main window is
        // shown once the compositor has mapped the help window: mutter maps the windows that
        // are ready at its next frame in one go, and activates them in an order of its own (the
        // help window last, at times).
        buildHelpWindow();
        pourlaide->showCentred();
        afterFirstPaint(&*pourlaide, [&ziruded, &pourlaide] {
            afterMapped(&*pourlaide, [&ziruded] { ziruded.showCentred(); });
        });
    } else {
        // The main window first; the help window is built once it has drawn itself, out of the
        // way of its first paint, and shown under it.
        ziruded.showCentred();
        afterFirstPaint(&ziruded, [&buildHelpWindow, &pourlaide] {
            buildHelpWindow();
            pourlaide->showUnderOwner();
        });
    }
    return QApplication::exec();
}
