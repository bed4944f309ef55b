#pragma once
// Shared set-up for the window tests: a main window shown (on the offscreen platform, or
// natively on Wayland) on the test's clock, which moves only when a test moves it, so that
// each test runs the ticks it needs through the timer's own handler; and mouse events with
// timestamps of the test's choosing (Qt pairs presses into double clicks by their timestamps).

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "speedbar.h"
#include "vimbal.h"
#include "windowing.h"

namespace ziruded::testing {

inline QPoint inWindow(const QWidget& window, const QWidget* widget, QPoint local) {
    return widget->mapTo(&window, local);
}

// Wayland's policy: the compositor places and stacks the windows and activates one only on
// the player's input or when it is newly mapped; Qt there knows no window's place.
inline bool onWayland() { return windowSystem() == WindowSystem::Wayland; }

// Natively on Wayland the game must print no warning at all; the offscreen platform warns
// about what it lacks itself (raise, keyboard grabs), so it is not held to that.
inline void failOnAnyWarningOnWayland() {
    if (onWayland()) QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// How long a window may take to be shown: a window manager on a loaded machine can map one some
// seconds late (seen past Qt's 5 s under openbox, with other tests on both cores).
constexpr int kMappedMs = 30000;

// Waits until WINDOW is the active window and has given the keyboard focus back to its
// focus widget. Qt 6.4's qWaitForWindowActive() only waits for exposure, with a warning, on
// Wayland, where activation comes when the compositor gives it, and a moment before the focus.
inline bool waitForActive(QWidget* window) {
    return QTest::qWaitFor([window] {
        return window->isActiveWindow() && QApplication::focusWidget() == window->focusWidget();
    }, kMappedMs);
}

// A press and a release of `button` at `pos` (window coordinates) at time `ms`.
inline void clickAt(QWindow* window, QPoint pos, ulong ms, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF global = window->mapToGlobal(pos);
    qt_handleMouseEvent(window, pos, global, button, button, QEvent::MouseButtonPress, {}, static_cast<int>(ms));
    qt_handleMouseEvent(window, pos, global, {}, button, QEvent::MouseButtonRelease, {}, static_cast<int>(ms + 1));
    QCoreApplication::processEvents();
}

// Mouse event times, in ms, far apart from one test to the next: Qt remembers the last press.
struct TestClock {
    ulong later() { return now += 100000; }
    static inline ulong now = 1000000;
};

// The windows' clock in the tests: it stands still until a test moves it. The timer may fire
// as often as it likes meanwhile; it finds no tick due.
struct TestTime {
    static inline std::int64_t now = 1000;
    static std::int64_t clock() { return now; }
};

// Fires the main window's timer as its QTimer does once the time it is armed for has come.
struct TimerProbe {
    // Moves the clock to the tick due next and fires the timer; false if the timer stays
    // asleep. A window the platform takes for unexposed a moment (seen natively on Wayland
    // under load) puts the game to sleep until it shows again: waited for.
    static bool tick(Tvimbals& w) {
        if (!QTest::qWaitFor([&w] { return w.Timer1->isActive(); })) return false;
        const auto at = w.pacing_.wakeAt();
        if (!at) return false;
        TestTime::now = std::max(TestTime::now, *at);
        w.Timer1Timer();
        return true;
    }
    // Fires the timer at `now`, due or not, as a timer woken early would.
    static void fireAt(Tvimbals& w, std::int64_t now) {
        TestTime::now = now;
        w.Timer1Timer();
    }
    // Moves the clock on by `ms`, firing the timer each time it falls due on the way.
    static void runFor(Tvimbals& w, std::int64_t ms) {
        const std::int64_t end = TestTime::now + ms;
        for (auto at = w.pacing_.wakeAt(); w.Timer1->isActive() && at && *at <= end; at = w.pacing_.wakeAt()) {
            TestTime::now = std::max(TestTime::now, *at);
            w.Timer1Timer();
        }
        TestTime::now = end;
    }
};

// The main window on the test's clock. The helpers return what the test verifies: a QVERIFY
// inside a helper would end the helper only, and the test would go on.
struct GameWindow {
    Tvimbals w{nullptr, &TestTime::clock};
    TestClock clock;

    // Shows it centred; whether it became the active window, its focus back.
    [[nodiscard]] bool show() {
        w.showCentred();
        return waitForActive(&w);
    }
    QWindow* handle() { return w.windowHandle(); }
    // Runs `times` ticks; false if the timer fell asleep before.
    [[nodiscard]] bool tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            if (!TimerProbe::tick(w)) return false;
        return true;
    }
    void setSpeed(int speed) { w.ScrollBar1->setValue(speed); }
};

// Runs the application's own loop with ACTION sent from it first, and returns the status the
// loop ended with: 99 when nothing ended it. exit() leaves every loop, and only exec() starts
// afresh. The timers go with this call, so none can end a later test's loop.
inline int exitStatusAfter(const std::function<void()>& action) {
    constexpr int kNothingQuitMs = 10000;
    QObject thisCall;
    QTimer::singleShot(0, &thisCall, action);
    QTimer::singleShot(kNothingQuitMs, &thisCall, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

}  // namespace ziruded::testing
