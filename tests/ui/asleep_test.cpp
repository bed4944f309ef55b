// The main window's timer on the offscreen platform, with a clock the test sets: asleep at
// rest until an input, asleep while the main window is out of sight (the help window shows
// nothing a tick changes), and on showing again the ticks due meanwhile run before the paint.
#include <QTest>

#include "aide1.h"
#include "game_application.h"
#include "paddle.h"
#include "picture.h"
#include "rules.h"
#include "speedbar.h"
#include "vimbal.h"
#include "window_fixture.h"

using namespace ziruded;
using testing::TestTime;
using testing::TimerProbe;

namespace {

// The rules alone: the start, a speed, then `ticks` ticks.
Board ruledBoard(int speed, int ticks) {
    Board b;
    FormCreate(b);
    b.ScrollBar1.Position = speed;
    ScrollBar1Change(b);
    for (int i = 0; i < ticks; ++i) Timer1Timer(b);
    return b;
}

QPoint placeOf(const Placed& p) { return {p.Left, p.Top}; }

}  // namespace

class AsleepTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestTime::now = 1000; }
    void restStopsTheTimerUntilAnInput();
    void hiddenCatchesUpWhenShown_data();
    void hiddenCatchesUpWhenShown();
    void outOfSightWhateverTheHelpWindow_data();
    void outOfSightWhateverTheHelpWindow();
};

void AsleepTest::restStopsTheTimerUntilAnInput() {
    Tvimbals w(nullptr, &TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Timer1->isActive());
    // The first tick changes the interval; the second finds the board at rest.
    QVERIFY(TimerProbe::tick(w));
    QCOMPARE(w.board().Timer1.Interval, kTickInterval);
    QVERIFY(w.Timer1->isActive());
    QVERIFY(TimerProbe::tick(w));
    QVERIFY(!w.Timer1->isActive());

    // A paddle drag step, away from its row: the next tick puts it back.
    emit w.Panel3->dragMovedTo({300, 200});
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(w.Panel3->pos(), QPoint(300, 200));
    QVERIFY(TimerProbe::tick(w));
    QCOMPARE(w.Panel3->pos(), QPoint(300, kPaddleRow));
    QCOMPARE(w.board().Panel3.Top, kPaddleRow);
    QVERIFY(TimerProbe::tick(w));
    QVERIFY(!w.Timer1->isActive());

    // A speed, between two beats: the timer wakes for the next beat of the ticks before.
    const std::int64_t beat = TestTime::now + 10;
    TestTime::now += 3;
    w.ScrollBar1->setValue(4);
    QVERIFY(w.Timer1->isActive());
    QVERIFY2(w.Timer1->remainingTime() <= 7, "the timer wakes on the beat of the ticks before it slept");
    TimerProbe::fireAt(w, beat - 1);  // early: no tick due yet
    QCOMPARE(w.board().Image1.Left, 256);
    QVERIFY(TimerProbe::tick(w));
    QCOMPARE(TestTime::now, beat);
    QCOMPARE(w.board().Image1.Left, 252);
    QCOMPARE(w.board().Image1.Top, 264);  // one tick, not two
    QVERIFY(w.Timer1->isActive());
}

void AsleepTest::hiddenCatchesUpWhenShown_data() {
    QTest::addColumn<int>("shownAt");  // ms after the window's start
    QTest::addColumn<int>("ticks");    // due by then: at 100 ms, then every 10 ms
    QTest::newRow("before the first tick") << 99 << 0;
    QTest::newRow("the first tick") << 100 << 1;
    QTest::newRow("on a beat") << 200 << 11;
    QTest::newRow("between beats") << 1234 << 114;
    QTest::newRow("a minute") << 60000 << 5991;
}

void AsleepTest::hiddenCatchesUpWhenShown() {
    QFETCH(int, shownAt);
    QFETCH(int, ticks);
    Tvimbals w(nullptr, &TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ScrollBar1->setValue(10);

    w.hide();
    QVERIFY(QTest::qWaitFor([&] { return !w.windowHandle()->isExposed(); }));
    QVERIFY(!w.Timer1->isActive());
    TestTime::now = 1000 + shownAt;

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const Board want = ruledBoard(10, ticks);
    QCOMPARE(placeOf(w.board().Image1), placeOf(want.Image1));
    QCOMPARE(w.board(), want);
    QCOMPARE(w.Image1->place().topLeft(), placeOf(want.Image1));
    QVERIFY(w.Timer1->isActive());
    QVERIFY(w.Timer1->remainingTime() <= 10);
}

void AsleepTest::outOfSightWhateverTheHelpWindow_data() {
    QTest::addColumn<bool>("minimised");  // else hidden
    QTest::newRow("minimised") << true;
    QTest::newRow("hidden") << false;
}

void AsleepTest::outOfSightWhateverTheHelpWindow() {
    QFETCH(bool, minimised);
    Tvimbals w(nullptr, &TestTime::clock);
    Tpourlaide help;  // shown on its own, not following the main window
    w.setHelpWindow(&help);
    help.show();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    w.ScrollBar1->setValue(10);
    QVERIFY(w.Timer1->isActive());
    if (minimised) {
        w.showMinimized();
        QVERIFY2(w.windowHandle()->isExposed(), "still exposed, as under mutter: minimised alone says unseen");
    } else {
        w.hide();
    }
    QVERIFY2(QTest::qWaitFor([&] { return !w.Timer1->isActive(); }), "asleep while only the help window is in sight");
    QVERIFY(help.windowHandle()->isExposed());
    TestTime::now += 500;
    w.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.board(), ruledBoard(10, 41));
    QVERIFY(w.Timer1->isActive());
}

ZIRUDED_WINDOW_TEST_MAIN(AsleepTest)
#include "asleep_test.moc"
