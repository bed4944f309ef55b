// What the window shows as the picture moves, tick after tick, read back from the screen (the
// window's pixels on an X server, the backing store on the offscreen platform, and natively on
// Wayland the backing store with the play area's own surface over it) at any pixel ratio and depth: after every tick and every drag of the paddle it is
// what a fresh render of the whole window shows, so nothing is carried along with the picture
// and nothing is left behind. At one device pixel per pixel and true colour the play area is
// also checked against a plain reference: white, the angel's bitmap drawn unscaled at the
// picture's place, cut at the play area's edges and under the controls that lie over it.
#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <tuple>
#include <utility>
#include <xcb/xcb.h>

#include "paddle.h"
#include "picture.h"
#include "rules.h"
#include "speedbar.h"
#include "waylandblit.h"
#include "x11blit.h"
#include "vimbal.h"
#include "window_fixture.h"

using namespace ziruded;

namespace {

constexpr QRect kPlayArea(0, 0, 656, 472);  // client coordinates
constexpr int kShowMs = 3000;               // an X server may show a paint a little later

// The play area's presenter, when it is the one asked for.
const X11Blit* x11Copy(const Picture* picture) { return dynamic_cast<const X11Blit*>(picture->presenter()); }
const WaylandBlit* waylandCopy(const Picture* picture) { return dynamic_cast<const WaylandBlit*>(picture->presenter()); }

QImage angelBitmap() { return QImage(QStringLiteral(":/angel.bmp")).convertToFormat(QImage::Format_RGB32); }

// The plain reference of the play area, with the controls over it blacked out.
QImage reference(const QImage& angel, QPoint picture, const QRect& covered) {
    QImage image(kPlayArea.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(picture, angel);
    p.fillRect(covered, Qt::black);
    return image;
}

struct Screen {
    Tvimbals& w;
    QImage angel = angelBitmap();

    // Device pixels of the client area in a picture of the whole window.
    QRect clientIn(const QImage& window) const {
        const qreal ratio = window.devicePixelRatio();
        const QRectF client(QPointF(w.ClientArea->mapTo(&w, QPoint(0, 0))) * ratio, QSizeF(w.ClientArea->size()) * ratio);
        return client.toAlignedRect() & window.rect();
    }
    // Qt's image of the window, its backing store.
    QImage qtImage() const {
        QImage copy = static_cast<const QImage*>(w.backingStore()->paintDevice())->copy();
        copy.setDevicePixelRatio(w.devicePixelRatioF());
        return copy;
    }
    QImage windowShown() const {
        // Offscreen the backing store is the screen; on Wayland it is what the compositor is
        // given, with the play area's own surface over it while that is shown.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QImage image = qtImage();
            if (const WaylandBlit* copy = waylandCopy(w.Image1); copy && copy->shown())
                QPainter(&image).drawImage(w.Image1->mapTo(&w, QPoint()), copy->given());
            return image;
        }
        QImage shot = w.screen()->grabWindow(w.winId()).toImage();
        shot.setDevicePixelRatio(w.devicePixelRatioF());
        return shot;
    }
    // The window as a fresh render shows it, and as the screen shows it.
    QImage rendered() const { return w.grab().toImage(); }
    QImage shown() const {
        QCoreApplication::processEvents();  // Qt's pending paints
        return windowShown();
    }
    // The client areas of two pictures of the window, in the device pixels both have (a window
    // of a fractional device size may have one column or row fewer on screen).
    std::pair<QImage, QImage> clients(const QImage& a, const QImage& b) const {
        const QRect r = clientIn(a) & clientIn(b);
        return {a.copy(r).convertToFormat(QImage::Format_RGB32), b.copy(r).convertToFormat(QImage::Format_RGB32)};
    }
    // Fails the test unless the screen comes to show what a fresh render shows; at one device
    // pixel per pixel, that render must also show the play area as the plain reference does.
    bool showsTheBoard(const QString& when) {
        const QImage fresh = rendered();
        QImage got, want;
        static_cast<void>(QTest::qWaitFor([&] {
            std::tie(got, want) = clients(shown(), fresh);
            return got == want;
        }, kShowMs));
        if (got != want) return fail(got, want, when + QStringLiteral(": the screen differs from a fresh render"));
        if (w.devicePixelRatioF() != 1.0 || w.screen()->depth() < 24) return true;
        const Placed at = w.board().Image1;
        const QRect covered = w.Panel3->geometry() & kPlayArea;
        QImage play = want.copy(kPlayArea);
        QPainter(&play).fillRect(covered, Qt::black);
        const QImage plain = reference(angel, {at.Left, at.Top}, covered);
        if (play != plain) return fail(play, plain, when + QStringLiteral(": the play area is not white with the angel"));
        return true;
    }
    static bool fail(const QImage& got, const QImage& want, const QString& why) {
        got.save(QStringLiteral("play-area-shown.png"));
        want.save(QStringLiteral("play-area-wanted.png"));
        qWarning("%s (saved play-area-*.png)", qPrintable(why));
        return false;
    }
};

// Where a drag puts the paddle at step N: to and fro along the bottom of the play area, on its
// row and just above it, and every third step onto the picture.
QPoint dragPlace(int step, Placed picture) {
    if (step % 3 == 2) return {picture.Left + 20, picture.Top + 30};
    const int span = 560;
    const int x = (step * 37) % (2 * span);
    return {x < span ? x : 2 * span - x, step % 3 == 0 ? 472 : 430};
}

}  // namespace

class PlayAreaTest : public QObject {
    Q_OBJECT

private slots:
    void init() { testing::failOnAnyWarningOnWayland(); }
    void playAreaTickByTick_data();
    void playAreaTickByTick();
    void movesWhileUnseenShowOnReturn();
    void movesWhileCoveredShowOnUncover();
    void itsOwnXErrorHandsTheMovesToQt();
    void anotherCopysXErrorKeepsTheMovesOnX11();
};

void PlayAreaTest::playAreaTickByTick_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("paddleLeft");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("dragging");
    QTest::newRow("speed 10, edges and panels") << 10 << 184 << 400 << false;
    QTest::newRow("speed 10, the paddle dragged to and fro") << 10 << 184 << 300 << true;
    QTest::newRow("speed 3, held by the paddle") << 3 << 300 << 300 << false;
    QTest::newRow("speed 7, paddle far off") << 7 << -500 << 200 << false;
}

void PlayAreaTest::playAreaTickByTick() {
    QFETCH(int, speed);
    QFETCH(int, paddleLeft);
    QFETCH(int, ticks);
    QFETCH(bool, dragging);

    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Screen screen{w};
    QVERIFY(!screen.angel.isNull());
    w.ScrollBar1->setValue(speed);
    emit w.Panel3->dragMovedTo({paddleLeft, 472});
    QVERIFY(testing::TimerProbe::tick(w));  // the paddle back on its row
    QVERIFY(screen.showsTheBoard(QStringLiteral("at start")));

    bool underPanel1 = false, underPanel2 = false, underPaddle = false;
    for (int tick = 0; tick < ticks; ++tick) {
        if (dragging) {
            emit w.Panel3->dragMovedTo(dragPlace(tick, w.board().Image1));
            QVERIFY(screen.showsTheBoard(QStringLiteral("tick %1, after a drag").arg(tick)));
        }
        const QRect paddleBefore = w.Panel3->geometry();
        QVERIFY(testing::TimerProbe::tick(w));
        const Placed at = w.board().Image1;
        const QRect picture(at.Left, at.Top, 73, 93);
        underPanel1 |= picture.intersects(w.Panel1->geometry());
        underPanel2 |= picture.intersects(w.Panel2->geometry());
        underPaddle |= picture.intersects(paddleBefore) || picture.intersects(w.Panel3->geometry());
        QVERIFY(screen.showsTheBoard(QStringLiteral("tick %1, picture at %2,%3").arg(tick).arg(at.Left).arg(at.Top)));
    }
    QVERIFY2(underPanel1 && underPanel2, "the run never took the picture under both panels");
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QVERIFY2(x11Copy(w.Image1), "the moves never went straight to the X window on this screen");
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        QVERIFY2(waylandCopy(w.Image1) && (dragging || waylandCopy(w.Image1)->shown()),
                 "the moves never went to the play area's own surface");
    if (dragging) QVERIFY2(underPaddle, "the drags never put the paddle over the picture");
}

// The picture moves while the window cannot show it: when the window shows again, the picture
// is where it is, with no trace elsewhere.
void PlayAreaTest::movesWhileUnseenShowOnReturn() {
    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Screen screen{w};
    w.ScrollBar1->setValue(10);
    for (int tick = 0; tick < 3; ++tick) QVERIFY(testing::TimerProbe::tick(w));
    QVERIFY(screen.showsTheBoard(QStringLiteral("before hiding")));

    w.hide();
    QTRY_VERIFY(!w.windowHandle()->isExposed());
    testing::TimerProbe::runFor(w, 50);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const Placed at = w.board().Image1;
    QCOMPARE(w.Image1->place().topLeft(), QPoint(at.Left, at.Top));
    QVERIFY(screen.showsTheBoard(QStringLiteral("shown again")));
    QVERIFY(testing::TimerProbe::tick(w));  // and the next move starts from there
    QVERIFY(screen.showsTheBoard(QStringLiteral("the next tick")));
}

// The picture moves while another window covers the play area: on an X server without a
// compositor those pixels are lost, and uncovering them shows what the window keeps of them.
void PlayAreaTest::movesWhileCoveredShowOnUncover() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("only an X server without a compositor loses the pixels of a covered window");
    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Screen screen{w};
    w.ScrollBar1->setValue(10);
    QVERIFY(testing::TimerProbe::tick(w));
    QVERIFY(screen.showsTheBoard(QStringLiteral("before covering")));

    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::black));
    cover.setGeometry(QRect(w.Image1->mapToGlobal(QPoint(0, 0)), kPlayArea.size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    const QPoint middle = kPlayArea.center() * w.devicePixelRatioF();
    QTRY_COMPARE(screen.shown().pixelColor(screen.clientIn(screen.shown()).topLeft() + middle), QColor(Qt::black));
    for (int tick = 0; tick < 5; ++tick) QVERIFY(testing::TimerProbe::tick(w));
    cover.hide();
    QVERIFY(screen.showsTheBoard(QStringLiteral("uncovered")));
}

namespace {

// Notes whether the X server's error for request SEQUENCE has come back to the application.
class ErrorSeen : public QAbstractNativeEventFilter {
public:
    explicit ErrorSeen(std::uint32_t sequence) : sequence_(sequence) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ErrorSeen() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    ErrorSeen(const ErrorSeen&) = delete;
    ErrorSeen& operator=(const ErrorSeen&) = delete;
    bool seen() const { return seen_; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* error = static_cast<const xcb_generic_error_t*>(message);
        if (eventType == "xcb_generic_event_t" && error->response_type == 0 && error->full_sequence == sequence_)
            seen_ = true;
        return false;
    }

private:
    std::uint32_t sequence_;
    bool seen_ = false;
};

}  // namespace

// A window whose moves go straight to the X window, with Qt's image of it behind.
struct X11Moves {
    Tvimbals w{nullptr, &testing::TestTime::clock};
    Screen screen{w};

    // Shown, at speed 10, a few ticks on: the moves went to the window, not through Qt's image.
    bool started() {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) return false;
        w.ScrollBar1->setValue(10);
        for (int tick = 0; tick < 3; ++tick)
            if (!testing::TimerProbe::tick(w)) return fails("the timer is asleep");
        if (!screen.showsTheBoard(QStringLiteral("before the error"))) return false;
        if (!x11Copy(w.Image1)) return fails("no X11 copy on this screen");
        return !imageFollows() || fails("the moves did not go straight to the window");
    }
    // Whether Qt's image of the window shows what a fresh render shows.
    bool imageFollows() const {
        const auto [image, fresh] = screen.clients(screen.qtImage(), screen.rendered());
        return image == fresh;
    }
    static bool fails(const char* why) {
        qWarning("%s", why);
        return false;
    }
};

// Once the X server refuses one of the X11 copy's own requests (its tile gone behind its back),
// the moves go through Qt's image of the window, which then follows every move, and the screen
// stays right.
void PlayAreaTest::itsOwnXErrorHandsTheMovesToQt() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the moves go straight to the window only on X11");
    X11Moves run;
    QVERIFY(run.started());

    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_free_pixmap(c, x11Copy(run.w.Image1)->tile());
    xcb_flush(c);
    QTRY_VERIFY_WITH_TIMEOUT((testing::TimerProbe::tick(run.w), x11Copy(run.w.Image1) == nullptr), 5000);
    for (int tick = 0; tick < 20; ++tick) {
        QVERIFY(testing::TimerProbe::tick(run.w));
        QVERIFY(run.imageFollows());
        QVERIFY(run.screen.showsTheBoard(QStringLiteral("tick %1 after the error").arg(tick)));
    }
}

// An error of a copy the X11 copy did not send, on the same connection (Qt's own, say), leaves
// the moves going straight to the window.
void PlayAreaTest::anotherCopysXErrorKeepsTheMovesOnX11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the moves go straight to the window only on X11");
    X11Moves run;
    QVERIFY(run.started());

    // A copy from a drawable that does not exist: the server answers BadDrawable.
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const auto window = static_cast<xcb_window_t>(run.w.winId());
    xcb_create_gc(c, gc, window, 0, nullptr);
    const ErrorSeen error(xcb_copy_area(c, xcb_generate_id(c), window, gc, 0, 0, 0, 0, 1, 1).sequence);
    xcb_free_gc(c, gc);
    xcb_flush(c);
    QTRY_VERIFY_WITH_TIMEOUT((testing::TimerProbe::tick(run.w), error.seen()), 5000);
    for (int tick = 0; tick < 20; ++tick) {
        QVERIFY(testing::TimerProbe::tick(run.w));
        QVERIFY(x11Copy(run.w.Image1) && !x11Copy(run.w.Image1)->failed());
        QVERIFY2(!run.imageFollows(), "the moves went through Qt's image");
        QVERIFY(run.screen.showsTheBoard(QStringLiteral("tick %1 after the error").arg(tick)));
    }
}

QTEST_MAIN(PlayAreaTest)
#include "play_area_test.moc"
