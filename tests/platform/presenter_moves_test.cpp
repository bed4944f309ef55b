// Each presenter as a function of the move it is given: a tile and its places in device pixels,
// put on a window, and what reaches the screen read back as an image. On X11 (a bare Xvfb) the
// window's own pixels; natively on Wayland (weston) the pixels given to the compositor.
#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <memory>
#include <xcb/xcb.h>

#include "move.h"
#include "presenter.h"
#include "waylandblit.h"
#include "windowing.h"
#include "windowpolicy.h"
#include "x11.h"
#include "x11blit.h"
#include "xcbreply.h"

using namespace ziruded;

namespace {

using Kind = Presenter::Outcome::Kind;

constexpr QSize kArea(200, 150);  // the play area, at the window's top-left corner, one device pixel per pixel
constexpr QRgb kBefore = 0xff000000;  // what the window shows where no move went

// A tile no part of which looks like another, nor like white or the window's black.
QImage patternTile() {
    QImage tile(30, 20, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) tile.setPixel(x, y, qRgb(40 + 6 * x, 60 + 9 * y, 200));
    return tile;
}

// The move of TILE from WAS to NOW (top-left corners), with CONTROL over the play area if not null
// and the play area's outermost SHARED pixels shared with its neighbours.
Move moveOf(const QImage& tile, QPoint was, QPoint now, const QRect& control = {}, int shared = 0) {
    Move move;
    move.tile = tile;
    move.was = QRect(was, tile.size());
    move.now = QRect(now, tile.size());
    move.area = QRect(QPoint(), kArea);
    move.inside = move.area.adjusted(shared, shared, -shared, -shared);
    if (!control.isNull()) move.covered.append(control);
    return move;
}

// Six moves more from where MOVE left the tile, up and to the left, as the controls and the
// play area were.
QList<Move> movesOn(const Move& move) {
    QList<Move> moves;
    for (Move next = move; moves.size() < 6;) {
        next.was = next.now;
        next.now.translate(-7, -5);
        moves.append(next);
    }
    return moves;
}

// White with the tile at its new place, over the pixels PAINTED of an image that was BEFORE.
QImage drawn(const QImage& before, const Move& move, const QRect& painted) {
    QImage image = before.copy();
    QPainter p(&image);
    p.setClipRect(painted & move.area);
    p.fillRect(painted, Qt::white);
    p.drawImage(move.now.topLeft(), move.tile);
    return image;
}

// The play area's pixels on the X server, read after every request sent before.
QImage onServer(xcb_window_t window) {
    xcb_connection_t* c = x11::connection();
    const XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, kArea.width(), kArea.height(), ~0U), nullptr));
    if (!reply) return {};
    return QImage(xcb_get_image_data(reply.get()), kArea.width(), kArea.height(), QImage::Format_RGB32)
        .copy();
}

// Black over the play area, drawn straight on the X window.
void blacken(xcb_window_t window) {
    xcb_connection_t* c = x11::connection();
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t black = 0;
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(kArea.width()), static_cast<std::uint16_t>(kArea.height())};
    xcb_poly_fill_rectangle(c, window, gc, 1, &all);
    xcb_free_gc(c, gc);
}

// A window whose top-left corner is the play area, black like the test's "before".
struct Window {
    QWidget widget;
    Window() {
        widget.setFixedSize(kArea + QSize(40, 40));
        QPalette black;
        black.setColor(QPalette::Window, QColor(kBefore));
        widget.setPalette(black);
        widget.setAutoFillBackground(true);
    }
    bool shown() {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget) && widget.devicePixelRatioF() == 1.0;
    }
};

}  // namespace

class PresenterMovesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aMove_data();
    void aMove();
    void theX11CopyGivesUpOnARefusedRequest();
};

void PresenterMovesTest::initTestCase() {
    if (windowSystem() == WindowSystem::Other) QSKIP("a presenter serves only on X11 and natively on Wayland");
}

void PresenterMovesTest::aMove_data() {
    QTest::addColumn<QPoint>("now");
    QTest::addColumn<QRect>("control");
    QTest::addColumn<int>("shared");
    QTest::addColumn<int>("onX11");
    QTest::addColumn<int>("onWayland");
    // Each after a first move, from (0, 0) to (10, 10), shown.
    QTest::newRow("inside the play area") << QPoint(50, 40) << QRect() << 0 << int(Kind::OnWindow) << int(Kind::Above);
    QTest::newRow("the tile cut at the play area's edges")
        << QPoint(185, 140) << QRect() << 0 << int(Kind::OnWindow) << int(Kind::Above);
    QTest::newRow("a control over the move")
        << QPoint(50, 40) << QRect(55, 45, 10, 10) << 0 << int(Kind::QtPaints) << int(Kind::StepsAside);
    QTest::newRow("a control over the play area, away from the move")
        << QPoint(50, 40) << QRect(150, 0, 10, 10) << 0 << int(Kind::OnWindow) << int(Kind::StepsAside);
    QTest::newRow("pixels shared with a neighbour")
        << QPoint(175, 130) << QRect() << 1 << int(Kind::QtPaints) << int(Kind::Above);
}

void PresenterMovesTest::aMove() {
    QFETCH(QPoint, now);
    QFETCH(QRect, control);
    QFETCH(int, shared);
    QFETCH(int, onX11);
    QFETCH(int, onWayland);
    Window window;
    QVERIFY(window.shown());
    const QImage tile = patternTile();
    const Move first = moveOf(tile, {0, 0}, {10, 10});
    const Move move = moveOf(tile, first.now.topLeft(), now, control, shared);
    QImage black(kArea, QImage::Format_RGB32);
    black.fill(kBefore);

    if (windowSystem() == WindowSystem::X11) {
        const auto id = static_cast<xcb_window_t>(window.widget.winId());
        const std::unique_ptr<X11Blit> copy = X11Blit::create(id, tile);
        QVERIFY(copy);
        blacken(id);
        QCOMPARE(int(copy->show(first).kind), int(Kind::OnWindow));
        const QImage afterFirst = drawn(black, first, (first.was | first.now));
        QCOMPARE(onServer(id), afterFirst);
        QCOMPARE(int(copy->show(move).kind), onX11);
        // What Qt is to paint stays as it was; the rest shows the tile at its new place.
        QImage want = onX11 == Kind::OnWindow ? drawn(afterFirst, move, move.was | move.now) : afterFirst;
        QCOMPARE(onServer(id), want);
        if (onX11 != Kind::OnWindow) return;
        for (const Move& next : movesOn(move)) {
            QCOMPARE(int(copy->show(next).kind), int(Kind::OnWindow));
            want = drawn(want, next, next.was | next.now);
            QCOMPARE(onServer(id), want);
        }
        return;
    }

    bool steppedAsideLater = false;
    const std::unique_ptr<WaylandBlit> surface = WaylandBlit::create(
        window.widget, first, [&](const Presenter::Outcome&) { steppedAsideLater = true; });
    QVERIFY(surface);
    // New, it shows with the window's next commit: Qt's paint of the same move.
    QCOMPARE(int(surface->show(first).kind), int(Kind::QtPaints));
    window.widget.repaint();
    QImage white(kArea, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(surface->given().convertToFormat(QImage::Format_RGB32), drawn(white, first, first.area));
    QCOMPARE(int(surface->show(move).kind), onWayland);
    if (onWayland == Kind::StepsAside) {
        QVERIFY(!surface->shown());
        return;
    }
    // Drawn at once, or with the compositor's next frame; the buffers taken again in turn.
    const auto givenIs = [&](const QImage& want) {
        static_cast<void>(QTest::qWaitFor([&] { return surface->given().convertToFormat(QImage::Format_RGB32) == want; }));
        return surface->given().convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(givenIs(drawn(white, move, move.area)), drawn(white, move, move.area));
    for (const Move& next : movesOn(move)) {
        QCOMPARE(int(surface->show(next).kind), int(Kind::Above));
        QCOMPARE(givenIs(drawn(white, next, next.area)), drawn(white, next, next.area));
    }
    QVERIFY(!steppedAsideLater);
}

// The X server refuses one of the copy's own requests (its tile gone behind its back): the next
// move after the error comes back is refused for good.
void PresenterMovesTest::theX11CopyGivesUpOnARefusedRequest() {
    if (windowSystem() != WindowSystem::X11) QSKIP("the X11 copy only");
    Window window;
    QVERIFY(window.shown());
    const QImage tile = patternTile();
    const std::unique_ptr<X11Blit> copy = X11Blit::create(static_cast<xcb_window_t>(window.widget.winId()), tile);
    QVERIFY(copy);
    QCOMPARE(int(copy->show(moveOf(tile, {0, 0}, {10, 10})).kind), int(Kind::OnWindow));
    xcb_free_pixmap(x11::connection(), copy->tile());
    QPoint at(10, 10);
    Presenter::Outcome outcome{Kind::OnWindow};
    QVERIFY(QTest::qWaitFor([&] {
        outcome = copy->show(moveOf(tile, at, at + QPoint(1, 1)));
        at += QPoint(1, 1);
        return outcome.kind != Kind::OnWindow;
    }));
    QCOMPARE(int(outcome.kind), int(Kind::GivesUp));
    QCOMPARE(outcome.why, "the X server refused one of its requests");
}

// QTEST_MAIN's, with the window system set up as the game sets it up: natively on Wayland, Qt's
// plugin may otherwise hang as the application ends (waylandhide.h).
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setUpWindowSystem(app);
    PresenterMovesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "presenter_moves_test.moc"
