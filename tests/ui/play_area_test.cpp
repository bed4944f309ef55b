// What the window shows of the play area, tick after tick, read back from the screen (the
// backing store on the offscreen platform, the window's pixels on an X server), against a
// plain reference: white, the angel's bitmap drawn unscaled at the picture's place, cut at the
// play area's edges, nothing else. Outside the play area nothing may change as the picture
// moves under the panels.
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "paddle.h"
#include "picture.h"
#include "rules.h"
#include "speedbar.h"
#include "vimbal.h"
#include "window_fixture.h"

using namespace ziruded;

namespace {

constexpr QRect kPlayArea(0, 0, 656, 472);  // client coordinates

QImage reference(const QImage& angel, QPoint picture) {
    QImage image(kPlayArea.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(picture, angel);
    return image;
}

QImage angelBitmap() { return QImage(QStringLiteral(":/angel.bmp")).convertToFormat(QImage::Format_RGB32); }

struct Screen {
    Tvimbals& w;
    QImage angel = angelBitmap();
    QImage client() {
        QCoreApplication::processEvents();  // the pending paint
        const QImage window = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return window.copy(QRect(w.ClientArea->mapTo(&w, QPoint(0, 0)), w.ClientArea->size()));
    }
    // The client area once its play area shows `want`, or as it was after a few seconds: on
    // an X server the window's pixels may come a little after the paint.
    QImage clientShowing(const QImage& want) {
        QImage shown;
        static_cast<void>(QTest::qWaitFor([&] { return (shown = client()).copy(kPlayArea) == want; }, 3000));
        return shown;
    }
    // Whether the play area shows the picture where the rules have it now, and nothing else.
    bool showsThePicture() {
        const QImage want = reference(angel, {w.board().Image1.Left, w.board().Image1.Top});
        return clientShowing(want).copy(kPlayArea) == want;
    }
};

QImage outside(QImage client) {
    QPainter p(&client);
    p.fillRect(kPlayArea, Qt::black);
    return client;
}

}  // namespace

class PlayAreaTest : public QObject {
    Q_OBJECT

private slots:
    void playAreaTickByTick_data();
    void playAreaTickByTick();
    void movesWhileUnseenShowOnReturn();
    void movesWhileCoveredShowOnUncover();
};

void PlayAreaTest::playAreaTickByTick_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("paddleLeft");
    QTest::addColumn<int>("ticks");
    QTest::newRow("speed 10, edges and panels") << 10 << 184 << 400;
    QTest::newRow("speed 3, held by the paddle") << 3 << 300 << 400;
    QTest::newRow("speed 7, paddle far off") << 7 << -500 << 300;
}

void PlayAreaTest::playAreaTickByTick() {
    QFETCH(int, speed);
    QFETCH(int, paddleLeft);
    QFETCH(int, ticks);
    const QImage angel = angelBitmap();
    QVERIFY(!angel.isNull());

    Tvimbals w(nullptr, &testing::stoppedClock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Screen screen{w};
    w.ScrollBar1->setValue(speed);
    emit w.Panel3->dragMovedTo({paddleLeft, 472});
    w.Timer1Timer();  // the paddle back on its row
    const QImage around = outside(screen.clientShowing(reference(angel, {w.board().Image1.Left, w.board().Image1.Top})));
    int underPanels = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        w.Timer1Timer();
        const Placed at = w.board().Image1;
        const QImage want = reference(angel, {at.Left, at.Top});
        const QImage shown = screen.clientShowing(want);
        if (shown.copy(kPlayArea) != want) {
            shown.save(QStringLiteral("play-area-shown.png"));
            want.save(QStringLiteral("play-area-wanted.png"));
            QFAIL(qPrintable(QStringLiteral("tick %1, picture at %2,%3: the play area differs (saved play-area-*.png)")
                                 .arg(tick)
                                 .arg(at.Left)
                                 .arg(at.Top)));
        }
        QVERIFY2(outside(shown) == around, qPrintable(QStringLiteral("tick %1: the picture shows outside the play area").arg(tick)));
        if (at.Left + 73 > kPlayArea.right() || at.Top + 93 > kPlayArea.bottom()) ++underPanels;
    }
    QVERIFY2(underPanels > 0, "the run never took the picture under a panel");
}

// The picture moves while the window cannot show it (the help window may keep the game
// running): when the window shows again, the picture is where it is, with no trace elsewhere.
void PlayAreaTest::movesWhileUnseenShowOnReturn() {
    Tvimbals w(nullptr, &testing::stoppedClock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Screen screen{w};
    w.ScrollBar1->setValue(10);
    for (int tick = 0; tick < 3; ++tick) w.Timer1Timer();
    QVERIFY(screen.showsThePicture());

    w.hide();
    QTRY_VERIFY(!w.windowHandle()->isExposed());
    for (int tick = 0; tick < 5; ++tick) w.Timer1Timer();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const Placed at = w.board().Image1;
    QCOMPARE(w.Image1->place().topLeft(), QPoint(at.Left, at.Top));
    QVERIFY(screen.showsThePicture());
    w.Timer1Timer();  // and the next move starts from there
    QVERIFY(screen.showsThePicture());
}

// The picture moves while another window covers the play area: on an X server without a
// compositor those pixels are lost, and uncovering them shows what the window keeps of them.
void PlayAreaTest::movesWhileCoveredShowOnUncover() {
    Tvimbals w(nullptr, &testing::stoppedClock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Screen screen{w};
    w.ScrollBar1->setValue(10);
    w.Timer1Timer();
    QVERIFY(screen.showsThePicture());

    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::black));
    cover.setGeometry(QRect(w.Image1->mapToGlobal(QPoint(0, 0)), kPlayArea.size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(screen.client().copy(kPlayArea).pixelColor(300, 300) == QColor(Qt::black) ||
                QGuiApplication::platformName() != QLatin1String("xcb"));
    for (int tick = 0; tick < 5; ++tick) w.Timer1Timer();
    cover.hide();
    QVERIFY(screen.showsThePicture());
}

QTEST_MAIN(PlayAreaTest)
#include "play_area_test.moc"
