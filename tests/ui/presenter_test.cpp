// The play area's presenters, the X11 copy and the Wayland sub-surface: made again for a new
// native window, out of the way of a control that comes over the play area, and every fallback
// said on the screen log. Run on X11 (Xvfb) and natively on Wayland (weston).
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>
#include <xcb/xcb.h>

#include "game_application.h"
#include "panel.h"
#include "output.h"
#include "picture.h"
#include "speedbar.h"
#include "vimbal.h"
#include "waylandblit.h"
#include "window_fixture.h"
#include "x11blit.h"

using namespace ziruded;

namespace {

bool onX11() { return windowSystem() == WindowSystem::X11; }

// The presenter the play area's output uses now, if any.
const Presenter* presenterOf(const Tvimbals& w) { return w.Image1->findChild<PlayAreaOutput*>()->presenter(); }

// Destroys W's native window: Qt makes a new one when W is shown again.
void dropNativeWindow(QWidget& w) {
    struct Access : QWidget {
        using QWidget::destroy;
    };
    (w.*&Access::destroy)(true, true);
}

// The main window shown at speed 10, with its clock in the test's hands.
struct Game {
    Tvimbals w{nullptr, &testing::TestTime::clock};

    bool shown() {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) return false;
        w.ScrollBar1->setValue(10);
        return true;
    }
    // Ticks until the play area has a presenter; null if none comes.
    const Presenter* presenterAfterTicks() {
        for (int tick = 0; tick < 50 && !presenterOf(w); ++tick)
            if (!testing::TimerProbe::tick(w)) QTest::qWait(10);
        return presenterOf(w);
    }
    // The colour the X server holds at POINT of the client area.
    QColor onServer(QPoint point) const {
        const QPoint at = w.ClientArea->mapTo(&w, point);
        return w.screen()->grabWindow(w.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
};

}  // namespace

class PresenterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void movesBeforeTheFirstExposure();
    void madeAgainForANewNativeWindow();
    void stepsAsideForAControlOverThePlayArea();
    void anXErrorIsSaid();
    void qtPaintsAloneWhenAsked();
    void madeAndDroppedManyTimes_data();
    void madeAndDroppedManyTimes();
};

void PresenterTest::initTestCase() {
    if (!onX11() && !testing::onWayland()) QSKIP("a presenter serves only on X11 and natively on Wayland");
    QLoggingCategory::setFilterRules(QStringLiteral("ziruded.screen.info=true"));
}

// Ticks from the moment the window is shown, before the platform exposes it: Qt 6.4's Wayland
// backing store has no image yet to take the pixel format from. The moves show once it is exposed.
void PresenterTest::movesBeforeTheFirstExposure() {
    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    w.ScrollBar1->setValue(10);
    for (int tick = 0; tick < 20; ++tick) testing::TimerProbe::fireAt(w, testing::TestTime::now + 10);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(QTest::qWaitFor([&] { return testing::TimerProbe::tick(w), presenterOf(w) != nullptr; }));
}

// Qt makes the window's native window again (shown after it was destroyed): the presenter made
// for the old one goes, and a new one serves the new window.
void PresenterTest::madeAgainForANewNativeWindow() {
    Game game;
    QVERIFY(game.shown());
    QVERIFY(game.presenterAfterTicks());
    const QPointer<QWindow> oldWindow = game.w.windowHandle();
    const WId oldId = game.w.winId();

    game.w.hide();
    dropNativeWindow(game.w);
    QVERIFY(!oldWindow);
    QVERIFY(!presenterOf(game.w));
    QVERIFY(game.shown());
    QVERIFY2(game.presenterAfterTicks(), "no presenter for the new native window");
    if (onX11()) {
        QVERIFY(game.w.winId() != oldId);
        const auto* copy = dynamic_cast<const X11Blit*>(presenterOf(game.w));
        QVERIFY(copy);
        QVERIFY(!copy->failed());
    } else {
        QVERIFY(dynamic_cast<const WaylandBlit*>(presenterOf(game.w)));
    }
    for (int tick = 0; tick < 5; ++tick) QVERIFY(testing::TimerProbe::tick(game.w));
    QVERIFY(presenterOf(game.w));
}

// A control moved over the play area lies above the picture's moves: on X11 the copy leaves
// the moves under it to Qt, on Wayland the sub-surface goes at once.
void PresenterTest::stepsAsideForAControlOverThePlayArea() {
    Game game;
    QVERIFY(game.shown());
    QVERIFY(game.presenterAfterTicks());
    const auto* surface = dynamic_cast<const WaylandBlit*>(presenterOf(game.w));
    if (surface) QVERIFY(QTest::qWaitFor([&] { return testing::TimerProbe::tick(game.w), surface->shown(); }));

    // The bottom panel across the picture's rows: every move of the picture goes under it.
    const QRect picture = game.w.Image1->place().translated(game.w.Image1->pos());
    game.w.Panel2->move(0, picture.top() + 20);
    if (surface) QVERIFY2(!surface->shown(), "the sub-surface stayed over the control");
    const QPoint inPanel(picture.center().x(), picture.top() + 36);
    // The panel's face, where the picture never goes.
    QColor panel;
    if (onX11()) QVERIFY(QTest::qWaitFor([&] { return (panel = game.onServer(QPoint(5, inPanel.y()))) != QColor(Qt::white); }));
    for (int tick = 0; tick < 10; ++tick) {
        QVERIFY(testing::TimerProbe::tick(game.w));
        const QPoint under(game.w.Image1->place().center().x() + game.w.Image1->x(), inPanel.y());
        if (onX11() && !QTest::qWaitFor([&] { return game.onServer(under) == panel; })) QCOMPARE(game.onServer(under), panel);
        if (surface) QVERIFY2(presenterOf(game.w) != surface || !surface->shown(), "shown over the control");
    }
}

// The X server refuses the X11 copy's own request (its tile gone behind its back): the log says
// that the copy gives up and why.
void PresenterTest::anXErrorIsSaid() {
    if (!onX11()) QSKIP("the X11 copy only");
    Game game;
    QVERIFY(game.shown());
    const auto* copy = dynamic_cast<const X11Blit*>(game.presenterAfterTicks());
    QVERIFY(copy);
    QTest::ignoreMessage(QtInfoMsg, "the X11 copy gives up: the X server refused one of its requests");
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_free_pixmap(c, copy->tile());
    xcb_flush(c);
    QVERIFY(QTest::qWaitFor([&] { return testing::TimerProbe::tick(game.w), !presenterOf(game.w); }));
}

// ZIRUDED_QT_PAINT=1: no presenter, and the log says why.
void PresenterTest::qtPaintsAloneWhenAsked() {
    qputenv("ZIRUDED_QT_PAINT", "1");
    QTest::ignoreMessage(QtInfoMsg, "Qt paints the play area: ZIRUDED_QT_PAINT=1");
    Game game;
    QVERIFY(game.shown());
    for (int tick = 0; tick < 10; ++tick) QVERIFY(testing::TimerProbe::tick(game.w));
    qunsetenv("ZIRUDED_QT_PAINT");
    QVERIFY(!presenterOf(game.w));
}

// The window hidden, its native window destroyed or the whole window deleted, over and over,
// each time after a few ticks: natively on Wayland, whatever moment the compositor answers the
// window's last frame at. Qt 6.4 took the window's surface there while its event thread took
// that answer, and crashed. Qt painting every move commits a frame at every tick.
void PresenterTest::madeAndDroppedManyTimes_data() {
    QTest::addColumn<bool>("qtPaints");
    QTest::newRow("the play area's own surface") << false;
    QTest::newRow("Qt paints every move") << true;
}

void PresenterTest::madeAndDroppedManyTimes() {
    QFETCH(bool, qtPaints);
    constexpr int kCycles = 150;
    if (qtPaints) qputenv("ZIRUDED_QT_PAINT", "1");
    auto game = std::make_unique<Game>();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        QVERIFY(game->shown());
        for (int tick = 0; tick <= cycle % 7; ++tick) QVERIFY(testing::TimerProbe::tick(game->w));
        switch (cycle % 3) {
        case 0: game->w.hide(); break;
        case 1:
            game->w.hide();
            dropNativeWindow(game->w);
            break;
        default: game = std::make_unique<Game>(); break;
        }
    }
    qunsetenv("ZIRUDED_QT_PAINT");
}

ZIRUDED_WINDOW_TEST_MAIN(PresenterTest)
#include "presenter_test.moc"
