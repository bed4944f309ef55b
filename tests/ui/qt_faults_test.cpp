// The faults of Qt that the game works around, sought in the Qt at hand on a bare X server with
// no window manager (the test writes what one would): each case finds whether this Qt has the
// fault, as expected of it, and that the game's way round it holds. A Qt later than the last one
// checked (kCheckedUpTo) is only reported on where the game keeps its way round anyway.
#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "memo.h"
#include "windowing.h"
#include "x11.h"
#include "x11_probe.h"
#include "xcbreply.h"

using namespace ziruded;
using namespace ziruded::x11probe;

namespace {

constexpr int kCheckedUpTo = QT_VERSION_CHECK(6, 8, 2);
constexpr std::string_view kPasteNothing = "--paste-nothing";
constexpr std::uint32_t kWithdrawn = 0, kIconic = 3;  // WM_STATE's states (ICCCM)
constexpr QRgb kQtPainted = 0xff0000, kDrawnOnWindow = 0x00ff00, kInQtsImage = 0x0000ff;

// A window Qt paints all in one colour, red at first; with REPAINT_AT_EXPOSE, painted again as
// each expose comes, before Qt shows it, as the game's play area output does.
class Painted : public QWidget {
public:
    QRgb colour = kQtPainted;
    bool repaintAtExpose = false;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(colour)); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && repaintAtExpose) update();
        return false;
    }
};

void setWmState(xcb_window_t window, std::uint32_t state) {
    const xcb_atom_t name = x11::atoms()->wmState;
    const std::uint32_t value[] = {state, XCB_NONE};
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, name, name, 32, 2, value);
    xcb_flush(connection());
}

QRgb pixelAt(xcb_window_t window, int x, int y) {
    const XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4) return 0xffffffff;
    std::uint32_t pixel;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
    return pixel & 0xffffff;
}

void fillOnWindow(xcb_window_t window, QRgb colour, const QSize& size) {
    const xcb_gcontext_t gc = xcb_generate_id(connection());
    const std::uint32_t values[] = {colour};
    xcb_create_gc(connection(), gc, window, XCB_GC_FOREGROUND, values);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height())};
    xcb_poly_fill_rectangle(connection(), window, gc, 1, &all);
    xcb_free_gc(connection(), gc);
    xcb_flush(connection());
}

}  // namespace

class QtFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowManagerStates_data();
    void windowManagerStates();
    void exposeAfterImageChanged_data();
    void exposeAfterImageChanged();
    void pasteWithNothingCopied();
};

void QtFaultsTest::initTestCase() {
    if (!x11::connection()) QSKIP("needs Qt's xcb platform and an X server");
}

void QtFaultsTest::windowManagerStates_data() {
    QTest::addColumn<bool>("keptFromQt");
    QTest::newRow("Qt's own") << false;
    QTest::newRow("kept from Qt") << true;
}

// The window manager hides a window on another workspace (mutter: WM_STATE Iconic), then the
// program hides it (Withdrawn) and shows it again.
void QtFaultsTest::windowManagerStates() {
    QFETCH(bool, keptFromQt);
    QObject watches;
    Settle settle(&watches);
    QWidget window;
    window.resize(200, 100);
    if (keptFromQt) keepWindowManagerStatesFromQt(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const xcb_window_t id = idOf(window);

    setWmState(id, kIconic);
    QVERIFY(settle(id));
    QVERIFY(settle(id));  // and Qt's window system events of the pass that handled it
    const bool takenForMinimised = window.windowState().testFlag(Qt::WindowMinimized);
    window.hide();
    setWmState(id, kWithdrawn);
    QVERIFY(settle(id));
    window.show();
    // Asked for at the map: _NET_WM_STATE_HIDDEN, which a window manager takes for minimised.
    const x11::Atoms* a = x11::atoms();
    const auto states = values32(id, a->ewmh._NET_WM_STATE, XCB_ATOM_ATOM);
    const bool shownMinimised = std::count(states.begin(), states.end(), a->ewmh._NET_WM_STATE_HIDDEN) > 0;
    qInfo("Qt %s, %s: taken for minimised %d, shown again minimised %d", qVersion(),
          keptFromQt ? "kept" : "Qt's own", takenForMinimised, shownMinimised);
    if (keptFromQt) {
        QVERIFY(!takenForMinimised);
        QVERIFY(!shownMinimised);
    } else if (QT_VERSION <= kCheckedUpTo) {  // 6.4.2 and 6.8.2 alike
        QVERIFY(takenForMinimised);
        QVERIFY(shownMinimised);
    }
}

void QtFaultsTest::exposeAfterImageChanged_data() {
    QTest::addColumn<bool>("repainted");
    QTest::newRow("Qt's image changed alone") << false;
    QTest::newRow("repainted at the expose") << true;
}

// A move drawn straight on the window, then an expose, after which Qt shows the window from its
// image or from a copy of its own on the server: with Qt's image brought up to date without a
// paint event, or with the window repainted through Qt as the expose comes.
void QtFaultsTest::exposeAfterImageChanged() {
    QFETCH(bool, repainted);
    Painted window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.windowHandle()->installEventFilter(&window);
    const xcb_window_t id = idOf(window);
    if (!QTest::qWaitFor([&] { return pixelAt(id, 50, 50) == kQtPainted; })) QCOMPARE(pixelAt(id, 50, 50), kQtPainted);

    fillOnWindow(id, kDrawnOnWindow, window.size());
    QCOMPARE(pixelAt(id, 50, 50), kDrawnOnWindow);
    if (repainted) {
        window.colour = kInQtsImage;
        window.repaintAtExpose = true;
    } else {
        QPainter(window.backingStore()->paintDevice()).fillRect(window.rect(), QColor(kInQtsImage));
    }
    xcb_clear_area(connection(), 1, id, 0, 0, 0, 0);  // an expose of the whole window
    xcb_flush(connection());
    QVERIFY(QTest::qWaitFor([&] { return pixelAt(id, 50, 50) != kDrawnOnWindow; }));
    const QRgb shown = pixelAt(id, 50, 50);
    const bool withoutShm = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    qInfo("Qt %s, %s, MIT-SHM %s: the expose shows %06x", qVersion(), repainted ? "repainted" : "image alone",
          withoutShm ? "off" : "on", shown);
    if (repainted)
        QCOMPARE(shown, kInQtsImage);
    else if (withoutShm && QT_VERSION <= kCheckedUpTo)  // from the server's copy: 6.4.2 and 6.8.2 alike
        QCOMPARE(shown, kQtPainted);
    else if (!withoutShm)  // from the image itself, in shared memory
        QCOMPARE(shown, kInQtsImage);
}

// A paste where nobody owns the clipboard or the selection: X gives no data at all.
void QtFaultsTest::pasteWithNothingCopied() {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPasteNothing)});
    QVERIFY(child.waitForFinished(-1));
    // A sanitizer that caught the fault may end it with a status of its own instead.
    const bool crashed = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    qInfo("Qt %s: Qt's paste of nothing %s", qVersion(), crashed ? "crashed" : "returned");
    QCOMPARE(crashed, kQtPasteCrashesOnNothing);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 2 && argv[1] == kPasteNothing) {
        // Qt's own paste, with what X gives for a selection that nobody owns.
        struct Plain : QPlainTextEdit {
            using QPlainTextEdit::insertFromMimeData;
        } plain;
        const QMimeData nothing;
        plain.insertFromMimeData(&nothing);
        return 0;
    }
    QtFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_faults_test.moc"
