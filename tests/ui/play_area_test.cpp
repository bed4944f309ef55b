// What the window shows as the picture moves, tick after tick, read back from the screen (the
// window's pixels on an X server, the backing store on the offscreen platform, and natively on
// Wayland the backing store with the play area's own surface over it) at any pixel ratio and
// depth: it is what a fresh render of the window shows, so nothing is carried along with the
// picture and nothing is left behind. After each tick or drag of the paddle the places where a
// fault shows are compared: the picture's and the paddle's old and new places with a band
// around them, and the play area's edges, where it meets the panels and shares device pixels
// with them at a fractional ratio. The whole window is compared at the start and the end, every
// few dozen ticks, and whenever the moves take another way to the screen. At one device pixel
// per pixel and true colour the play area is also checked against a plain reference: white,
// the angel's bitmap drawn unscaled at the picture's place, cut at the play area's edges and
// under the controls that lie over it.
#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <tuple>
#include <utility>
#include <xcb/xcb.h>

#include "game_application.h"
#include "output.h"
#include "paddle.h"
#include "picture.h"
#include "rules.h"
#include "speedbar.h"
#include "waylandblit.h"
#include "x11blit.h"
#include "vimbal.h"
#include "windowing.h"
#include "window_fixture.h"

using namespace ziruded;

namespace {

// The screen log's lines, as the game says them while the test runs.
class ScreenLog {
public:
    ScreenLog() {
        QLoggingCategory::setFilterRules(QStringLiteral("ziruded.screen.info=true"));
        current_ = this;
        previous_ = qInstallMessageHandler(&ScreenLog::take);
    }
    ~ScreenLog() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        current_ = nullptr;
    }
    ScreenLog(const ScreenLog&) = delete;
    ScreenLog& operator=(const ScreenLog&) = delete;

    // The direct path the log last said was made for the play area, unless it said since that
    // the path went or gave up; empty while Qt paints it.
    QString path() const {
        static const QRegularExpression made(QStringLiteral("^(.*) made for the play area$"));
        QString path;
        for (const QString& line : lines_) {
            if (const auto m = made.match(line); m.hasMatch())
                path = m.captured(1);
            else if (!path.isEmpty() && (line.startsWith(path + QStringLiteral(" goes:")) ||
                                         line.startsWith(path + QStringLiteral(" gives up:"))))
                path.clear();
        }
        return path;
    }
    bool said(const QString& line) const { return lines_.contains(line); }

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (current_ && context.category && qstrcmp(context.category, "ziruded.screen") == 0)
            current_->lines_.append(message);
        if (previous_) previous_(type, context, message);
    }

    static inline ScreenLog* current_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

const QString kX11Copy = QStringLiteral("the X11 copy");
const QString kOwnSurface = QStringLiteral("the Wayland sub-surface");

// The play area's own Wayland surface, while it is on the screen.
const WaylandBlit* ownSurface(const Tvimbals& w) {
    const auto* surface = dynamic_cast<const WaylandBlit*>(w.Image1->findChild<PlayAreaOutput*>()->presenter());
    return surface && surface->shown() ? surface : nullptr;
}
// What the play area's own surface shows, null while it is not shown.
QImage ownSurfacePixels(const Tvimbals& w) {
    const WaylandBlit* surface = ownSurface(w);
    return surface ? surface->given() : QImage();
}
// Draws SURFACE, the play area's own surface, on IMAGE, a picture of the window's logical pixels
// from FROM on.
void drawOwnSurface(const Tvimbals& w, const QImage& surface, QImage& image, QPoint from) {
    if (!surface.isNull()) QPainter(&image).drawImage(w.Image1->mapTo(&w, QPoint()) - from, surface);
}
// The X11 copy's tile on the server, to take away behind its back.
xcb_pixmap_t x11Tile(const Tvimbals& w) {
    return dynamic_cast<const X11Blit&>(*w.Image1->findChild<PlayAreaOutput*>()->presenter()).tile();
}
// The way the moves take now: the path the log names, and on Wayland whether its surface shows.
QString wayNow(const Tvimbals& w, const ScreenLog& log) { return log.path() + (ownSurface(w) ? QStringLiteral(", shown") : QString()); }

constexpr QRect kPlayArea(0, 0, 656, 472);  // client coordinates
constexpr QSize kPicture(73, 93);
constexpr int kBand = 4;            // logical pixels compared around each place
constexpr int kShowMs = 3000;       // an X server may show a paint a little later
constexpr int kWholeEvery = 50;     // ticks between two comparisons of the whole window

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

// A place where a fault would show, in client coordinates.
struct Place {
    QString name;
    QRect rect;
};

// Where the picture and the paddle are, in client coordinates.
struct Scene {
    QRect picture;
    QRect paddle;
};

Scene sceneOf(const Tvimbals& w) {
    const Placed at = w.board().Image1;
    return {QRect(QPoint(at.Left, at.Top), kPicture), w.Panel3->geometry()};
}

// The places that matter after a step from BEFORE to AFTER.
QList<Place> placesThatMatter(const Scene& before, const Scene& after) {
    const QMargins band(kBand, kBand, kBand, kBand);
    const int w = kPlayArea.width(), h = kPlayArea.height();
    QList<Place> places;
    if (before.picture != after.picture) places.append({QStringLiteral("the picture's old place"), before.picture + band});
    places.append({QStringLiteral("the picture's place"), after.picture + band});
    if (before.paddle != after.paddle) places.append({QStringLiteral("the paddle's old place"), before.paddle + band});
    places.append({QStringLiteral("the paddle's place"), after.paddle + band});
    places.append({QStringLiteral("the left edge"), QRect(-kBand, -kBand, 2 * kBand, h + 2 * kBand)});
    places.append({QStringLiteral("the top edge, under the menu bar"), QRect(-kBand, -kBand, w + 2 * kBand, 2 * kBand)});
    places.append({QStringLiteral("the right edge, at the side panel"), QRect(w - kBand, -kBand, 2 * kBand, h + 2 * kBand)});
    places.append({QStringLiteral("the bottom edge, at the bottom panel"), QRect(-kBand, h - kBand, w + 2 * kBand, 2 * kBand)});
    return places;
}

// The fewest logical pixels that make whole device pixels at RATIO (4 at 1.25, 2 at 1.5).
int wholeDevicePixelsEvery(qreal ratio) {
    for (int k = 1; k < 8; ++k)
        if (std::abs(k * ratio - std::round(k * ratio)) < 1e-9) return k;
    return 8;
}

struct Screen {
    Tvimbals& w;
    QImage angel = angelBitmap();
    QImage canvas{};  // renders of parts of the window, at their places

    qreal ratio() const { return w.devicePixelRatioF(); }
    bool plain() const { return ratio() == 1.0 && w.screen()->depth() >= 24; }

    // Device pixels of the client area in a picture of the whole window.
    QRect clientIn(const QImage& window) const {
        const QRectF client(QPointF(w.ClientArea->mapTo(&w, QPoint(0, 0))) * ratio(), QSizeF(w.ClientArea->size()) * ratio());
        return client.toAlignedRect() & window.rect();
    }
    // Qt's image of the window, its backing store.
    const QImage& qtImage() const { return *static_cast<const QImage*>(w.backingStore()->paintDevice()); }
    // The screen's pixels of the window in RECT, in the window's logical pixels; all of it when
    // RECT is null.
    QImage shownIn(const QRect& rect = {}) const {
        QCoreApplication::processEvents();  // Qt's pending paints
        return shownIn(rect, ownSurfacePixels(w));
    }
    // The same with SURFACE for what the play area's own surface shows: a copy of it, taken once
    // for many places (a whole copy each is most of the test's time at two device pixels a pixel).
    QImage shownIn(const QRect& rect, const QImage& surface) const {
        QImage image;
        if (windowSystem() == WindowSystem::X11) {
            image = rect.isNull() ? w.screen()->grabWindow(w.winId()).toImage()
                                  : w.screen()->grabWindow(w.winId(), rect.x(), rect.y(), rect.width(), rect.height()).toImage();
        } else {
            // Offscreen the backing store is the screen; on Wayland it is what the compositor is
            // given, with the play area's own surface over it while that is shown.
            image = rect.isNull() ? qtImage().copy() : qtImage().copy(toDevice(rect));
        }
        image.setDevicePixelRatio(ratio());
        drawOwnSurface(w, surface, image, rect.topLeft());
        return image;
    }
    // The window as a fresh render shows it, all of it.
    QImage rendered() const { return w.grab().toImage(); }
    // A fresh render of the window in RECTS, cut out of a render of just those parts at their
    // places in the whole window: a control cut at a part's edge may be drawn a little otherwise
    // at other coordinates.
    QList<QImage> renderedIn(const QList<QRect>& rects) {
        // Made from a whole render: the format of the screen's pixels (16 bits at depth 16, say).
        if (canvas.size() != toDevice(QRect(QPoint(), w.size())).size()) canvas = rendered();
        QRegion parts;
        for (const QRect& r : rects) parts |= r;
        // The parts' bounding box goes to the offset given.
        w.render(&canvas, parts.boundingRect().topLeft(), parts, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        QList<QImage> images;
        for (const QRect& r : rects) images.append(canvas.copy(toDevice(r)));
        return images;
    }

    QRect toDevice(const QRect& rect) const {
        return QRectF(QPointF(rect.topLeft()) * ratio(), QSizeF(rect.size()) * ratio()).toAlignedRect();
    }
    // PLACE (client coordinates) in the window's logical pixels, grown to whole device pixels at
    // both ends and kept inside the window.
    QRect inWindow(const QRect& place) const {
        const int k = wholeDevicePixelsEvery(ratio());
        const QRect r = place.translated(w.ClientArea->mapTo(&w, QPoint(0, 0)));
        const auto down = [k](int v) { return v >= 0 ? v / k * k : -((-v + k - 1) / k * k); };
        const QRect whole(QPoint(down(r.left()), down(r.top())), QPoint(down(r.right() + k) - 1, down(r.bottom() + k) - 1));
        return whole & QRect(0, 0, down(w.width()), down(w.height()));
    }

    // The pixels two pictures of the same part of the window both have, as plain 32-bit pixels.
    static std::pair<QImage, QImage> common(const QImage& a, const QImage& b) {
        const QRect r = a.rect() & b.rect();
        return {a.copy(r).convertToFormat(QImage::Format_RGB32), b.copy(r).convertToFormat(QImage::Format_RGB32)};
    }

    // Fails the test unless the screen comes to show at PLACES what a fresh render shows there;
    // at one device pixel per pixel, that render must also show the play area as the plain
    // reference does.
    bool showsTheBoardAt(QList<Place> places, const QString& when) {
        places.removeIf([this](const Place& place) { return inWindow(place.rect).isEmpty(); });  // off the window
        QList<QRect> rects;
        for (const Place& place : places) rects.append(inWindow(place.rect));
        const QList<QImage> fresh = renderedIn(rects);
        QImage got, want;
        qsizetype differs = 0;
        static_cast<void>(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();  // Qt's pending paints
            const QImage surface = ownSurfacePixels(w);
            for (differs = 0; differs < places.size(); ++differs) {
                std::tie(got, want) = common(shownIn(rects[differs], surface), fresh[differs]);
                if (got != want) return false;
            }
            return true;
        }, kShowMs));
        if (differs < places.size())
            return fail(got, want, QStringLiteral("%1: the screen differs from a fresh render at %2").arg(when, places[differs].name));
        if (!plain()) return true;
        const Placed at = w.board().Image1;
        const QRect covered = w.Panel3->geometry() & kPlayArea;
        const QImage plainArea = reference(angel, {at.Left, at.Top}, covered);
        const QPoint client = w.ClientArea->mapTo(&w, QPoint(0, 0));
        for (qsizetype i = 0; i < places.size(); ++i) {
            const QRect inArea = rects[i].translated(-client) & kPlayArea;
            if (inArea.isEmpty()) continue;
            QImage play = fresh[i].convertToFormat(QImage::Format_RGB32).copy(inArea.translated(client - rects[i].topLeft()));
            QPainter(&play).fillRect(covered.translated(-inArea.topLeft()), Qt::black);
            const QImage plainHere = plainArea.copy(inArea);
            if (play != plainHere)
                return fail(play, plainHere, QStringLiteral("%1: the play area is not white with the angel at %2").arg(when, places[i].name));
        }
        return true;
    }
    // The same for the whole client area.
    bool showsTheBoard(const QString& when) {
        const QImage fresh = rendered();
        QImage got, want;
        static_cast<void>(QTest::qWaitFor([&] {
            const QImage shot = shownIn();
            const QRect r = clientIn(shot) & clientIn(fresh);
            std::tie(got, want) = common(shot.copy(r), fresh.copy(r));
            return got == want;
        }, kShowMs));
        if (got != want) return fail(got, want, when + QStringLiteral(": the screen differs from a fresh render"));
        if (!plain()) return true;
        const Placed at = w.board().Image1;
        const QRect covered = w.Panel3->geometry() & kPlayArea;
        QImage play = want.copy(kPlayArea);
        QPainter(&play).fillRect(covered, Qt::black);
        const QImage plainArea = reference(angel, {at.Left, at.Top}, covered);
        if (play != plainArea) return fail(play, plainArea, when + QStringLiteral(": the play area is not white with the angel"));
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

    const ScreenLog log;
    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, testing::kMappedMs));
    Screen screen{w};
    QVERIFY(!screen.angel.isNull());
    w.ScrollBar1->setValue(speed);
    emit w.Panel3->dragMovedTo({paddleLeft, 472});
    QVERIFY(testing::TimerProbe::tick(w));  // the paddle back on its row
    QVERIFY(screen.showsTheBoard(QStringLiteral("at start")));

    bool underPanel1 = false, underPanel2 = false, underPaddle = false;
    Scene before = sceneOf(w);
    QString way = wayNow(w, log);
    bool ownSurfaceShown = false;
    // The whole window at times, and whenever the moves take another way to the screen (where a
    // way that stops must have left the screen right everywhere); else the places that matter.
    const auto shows = [&](int tick, const QString& when) {
        const Scene after = sceneOf(w);
        const bool whole = tick % kWholeEvery == kWholeEvery - 1 || wayNow(w, log) != way;
        way = wayNow(w, log);
        ownSurfaceShown |= ownSurface(w) != nullptr;
        const bool right = whole ? screen.showsTheBoard(when) : screen.showsTheBoardAt(placesThatMatter(before, after), when);
        before = after;
        return right;
    };
    for (int tick = 0; tick < ticks; ++tick) {
        if (dragging) {
            emit w.Panel3->dragMovedTo(dragPlace(tick, w.board().Image1));
            QVERIFY(shows(tick, QStringLiteral("tick %1, after a drag").arg(tick)));
        }
        const QRect paddleBefore = w.Panel3->geometry();
        QVERIFY(testing::TimerProbe::tick(w));
        const QRect picture = sceneOf(w).picture;
        underPanel1 |= picture.intersects(w.Panel1->geometry());
        underPanel2 |= picture.intersects(w.Panel2->geometry());
        underPaddle |= picture.intersects(paddleBefore) || picture.intersects(w.Panel3->geometry());
        QVERIFY(shows(tick, QStringLiteral("tick %1, picture at %2,%3").arg(tick).arg(picture.left()).arg(picture.top())));
    }
    QVERIFY(screen.showsTheBoard(QStringLiteral("at the end")));
    QVERIFY2(underPanel1 && underPanel2, "the run never took the picture under both panels");
    // Every screen of these tests lets a direct path serve.
    if (windowSystem() == WindowSystem::X11) QVERIFY2(log.path() == kX11Copy, "the screen log names no X11 copy serving");
    if (windowSystem() == WindowSystem::Wayland) {
        QVERIFY2(log.path() == kOwnSurface, "the screen log names no Wayland sub-surface serving");
        QVERIFY2(ownSurfaceShown, "the play area's own surface never showed");
    }
    if (dragging) QVERIFY2(underPaddle, "the drags never put the paddle over the picture");
}

// The picture moves while the window cannot show it: when the window shows again, the picture
// is where it is, with no trace elsewhere.
void PlayAreaTest::movesWhileUnseenShowOnReturn() {
    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, testing::kMappedMs));
    Screen screen{w};
    w.ScrollBar1->setValue(10);
    for (int tick = 0; tick < 3; ++tick) QVERIFY(testing::TimerProbe::tick(w));
    QVERIFY(screen.showsTheBoard(QStringLiteral("before hiding")));

    w.hide();
    QVERIFY(QTest::qWaitFor([&] { return !w.windowHandle()->isExposed(); }));
    testing::TimerProbe::runFor(w, 50);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, testing::kMappedMs));
    const Placed at = w.board().Image1;
    QCOMPARE(w.Image1->place().topLeft(), QPoint(at.Left, at.Top));
    QVERIFY(screen.showsTheBoard(QStringLiteral("shown again")));
    QVERIFY(testing::TimerProbe::tick(w));  // and the next move starts from there
    QVERIFY(screen.showsTheBoard(QStringLiteral("the next tick")));
}

// The picture moves while another window covers the play area: on an X server without a
// compositor those pixels are lost, and uncovering them shows what the window keeps of them.
void PlayAreaTest::movesWhileCoveredShowOnUncover() {
    if (windowSystem() != WindowSystem::X11)
        QSKIP("only an X server without a compositor loses the pixels of a covered window");
    Tvimbals w(nullptr, &testing::TestTime::clock);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, testing::kMappedMs));
    Screen screen{w};
    w.ScrollBar1->setValue(10);
    QVERIFY(testing::TimerProbe::tick(w));
    QVERIFY(screen.showsTheBoard(QStringLiteral("before covering")));

    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::black));
    cover.setGeometry(QRect(w.Image1->mapToGlobal(QPoint(0, 0)), kPlayArea.size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover, testing::kMappedMs));
    const QRect middle = screen.inWindow(QRect(kPlayArea.center(), QSize(1, 1)));
    const auto middleShown = [&] { return screen.shownIn(middle).pixelColor(0, 0); };
    if (!QTest::qWaitFor([&] { return middleShown() == QColor(Qt::black); })) QCOMPARE(middleShown(), QColor(Qt::black));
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

// A window whose moves go straight to the X window, as the screen log says.
struct X11Moves {
    const ScreenLog log;
    Tvimbals w{nullptr, &testing::TestTime::clock};
    Screen screen{w};
    Scene last = sceneOf(w);

    // Shown, at speed 10, a few ticks on, through the X11 copy.
    bool started() {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w, testing::kMappedMs)) return false;
        w.ScrollBar1->setValue(10);
        for (int tick = 0; tick < 3; ++tick)
            if (!testing::TimerProbe::tick(w)) return fails("the timer is asleep");
        if (!screen.showsTheBoard(QStringLiteral("before the error"))) return false;
        if (log.path() != kX11Copy) return fails("the screen log names no X11 copy serving");
        placesOfTheLastMoves();
        return true;
    }
    // The places that matter for the moves since the last call.
    QList<Place> placesOfTheLastMoves() {
        const Scene now = sceneOf(w);
        return placesThatMatter(std::exchange(last, now), now);
    }
    static bool fails(const char* why) {
        qWarning("%s", why);
        return false;
    }
};

// Once the X server refuses one of the X11 copy's own requests (its tile gone behind its back),
// the log says that the copy gives up and Qt paints the moves, the screen right all along.
void PlayAreaTest::itsOwnXErrorHandsTheMovesToQt() {
    if (windowSystem() != WindowSystem::X11) QSKIP("the moves go straight to the window only on X11");
    X11Moves run;
    QVERIFY(run.started());

    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_free_pixmap(c, x11Tile(run.w));
    xcb_flush(c);
    QVERIFY(QTest::qWaitFor([&] { return testing::TimerProbe::tick(run.w), run.log.path().isEmpty(); }));
    QVERIFY(run.log.said(QStringLiteral("the X11 copy gives up: the X server refused one of its requests")));
    QVERIFY(run.screen.showsTheBoard(QStringLiteral("once the copy gave up")));
    for (int tick = 0; tick < 20; ++tick) {
        QVERIFY(testing::TimerProbe::tick(run.w));
        QVERIFY(run.screen.showsTheBoardAt(run.placesOfTheLastMoves(), QStringLiteral("tick %1 after the error").arg(tick)));
    }
    QVERIFY2(run.log.path().isEmpty(), "a direct path came back after the X server refused it");
    QVERIFY(run.screen.showsTheBoard(QStringLiteral("20 ticks after the error")));
}

// An error of a copy the X11 copy did not send, on the same connection (Qt's own, say), leaves
// the moves going straight to the window.
void PlayAreaTest::anotherCopysXErrorKeepsTheMovesOnX11() {
    if (windowSystem() != WindowSystem::X11) QSKIP("the moves go straight to the window only on X11");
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
    QVERIFY(QTest::qWaitFor([&] { return testing::TimerProbe::tick(run.w), error.seen(); }));
    for (int tick = 0; tick < 20; ++tick) {
        QVERIFY(testing::TimerProbe::tick(run.w));
        QCOMPARE(run.log.path(), kX11Copy);
        QVERIFY(run.screen.showsTheBoardAt(run.placesOfTheLastMoves(), QStringLiteral("tick %1 after the error").arg(tick)));
    }
    QVERIFY(run.screen.showsTheBoard(QStringLiteral("20 ticks after the error")));
}

ZIRUDED_WINDOW_TEST_MAIN(PlayAreaTest)
#include "play_area_test.moc"
