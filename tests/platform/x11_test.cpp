// The X11 layer against a bare X server with no window manager: the test writes what a window
// manager would (a window's workspace, the stacking order) and reads what the game asked for.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "windowing.h"
#include "x11.h"
#include "x11_probe.h"
#include "xcbreply.h"

using namespace ziruded;
using namespace ziruded::x11probe;

namespace {

// The number of requests MAKE sends on connection C.
template <typename Make>
std::uint32_t requestsOf(xcb_connection_t* c, Make make) {
    const std::uint32_t before = xcb_no_operation(c).sequence;
    make();
    return xcb_no_operation(c).sequence - before - 1;
}

// Another client holds the X server, which serves no one else until it lets go: a request that
// waited for its answer meanwhile would wait for good. Lets go when told, or after a long while
// as a last resort, which it notes.
class ServerHeld {
public:
    explicit ServerHeld(xcb_connection_t* other) : other_(other) {
        xcb_grab_server(other_);
        std::free(xcb_get_input_focus_reply(other_, xcb_get_input_focus(other_), nullptr));  // held from here on
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            gaveUp_ = !told_.wait_for(lock, std::chrono::seconds(30), [this] { return letGo_; });
            xcb_ungrab_server(other_);
            xcb_flush(other_);
        });
    }
    ~ServerHeld() { letGo(); }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

    // Lets go; whether it had to before being told.
    bool letGo() {
        if (watchdog_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                letGo_ = true;
            }
            told_.notify_one();
            watchdog_.join();
        }
        return gaveUp_;
    }

private:
    xcb_connection_t* other_;
    std::mutex mutex_;
    std::condition_variable told_;
    bool letGo_ = false;
    bool gaveUp_ = false;
    std::thread watchdog_;
};

}  // namespace

class X11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void atomsComeInOneBatch();
    void workspaceMovesButNotTheFirstAssignment();
    void workspaceOfAnExposedWindowIsGivenAlready();
    void stackingOrderOnlyWhileShown();
    void hiddenWindowGoesToTheOwnersWorkspace();
    void watchEndedDuringAnEventIsCalledOnce();
};

void X11Test::initTestCase() {
    if (!x11::connection()) QSKIP("needs Qt's xcb platform and an X server");
}

// Every atom the game needs is asked for once, all of them sent without waiting for any answer;
// reading the answers asks nothing more, and they are kept.
void X11Test::atomsComeInOneBatch() {
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(xcb_connect(nullptr, nullptr),
                                                                             xcb_disconnect);
    xcb_connection_t* other = client.get();
    QVERIFY(!xcb_connection_has_error(other));
    xcb_ewmh_connection_t ewmh;
    const std::uint32_t ewmhAtoms = requestsOf(other, [&] {
        xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(other, &ewmh), nullptr);
    });
    xcb_ewmh_connection_wipe(&ewmh);

    xcb_connection_t* c = x11::connection();
    std::uint32_t sent = 0;
    {
        ServerHeld held(other);
        sent = requestsOf(c, [] { x11::internAtoms(); });
        QVERIFY2(!held.letGo(), "the atoms waited for the server's answers");
    }
    QCOMPARE(sent, ewmhAtoms + 2);  // with WM_STATE and _MOTIF_WM_HINTS
    const x11::Atoms* a = nullptr;
    QCOMPARE(requestsOf(c, [&] { a = x11::atoms(); }), 0u);
    QVERIFY(a);
    QCOMPARE(requestsOf(c, [] { x11::internAtoms(); }), 0u);
    QCOMPARE(x11::atoms(), a);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
    QCOMPARE(a->root, screen->root);
}

void X11Test::workspaceMovesButNotTheFirstAssignment() {
    QWidget window;
    window.winId();
    QObject watches;
    Settle settle(&watches);
    int moves = 0;
    watchWorkspace(&watches, &window, [&] { ++moves; });
    const xcb_atom_t desktop = x11::atoms()->ewmh._NET_WM_DESKTOP;

    struct Step {
        const char* what;
        int value;  // -1: deleted
        int movesAfter;
    };
    const std::array steps{
        Step{"managed: its first workspace", 0, 0},   Step{"moved", 2, 1},
        Step{"moved back", 0, 2},                     Step{"withdrawn", -1, 2},
        Step{"managed anew", 1, 2},                   Step{"moved again", 3, 3},
    };
    for (const Step& step : steps) {
        if (step.value < 0)
            deleteProperty(idOf(window), desktop);
        else
            setCardinal(idOf(window), desktop, static_cast<std::uint32_t>(step.value));
        QVERIFY2(settle(idOf(window)), step.what);
        QVERIFY2(moves == step.movesAfter, step.what);
    }
}

void X11Test::workspaceOfAnExposedWindowIsGivenAlready() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QObject watches;
    Settle settle(&watches);
    int moves = 0;
    watchWorkspace(&watches, &window, [&] { ++moves; });
    setCardinal(idOf(window), x11::atoms()->ewmh._NET_WM_DESKTOP, 2);
    QVERIFY(settle(idOf(window)));
    QCOMPARE(moves, 1);
}

void X11Test::stackingOrderOnlyWhileShown() {
    QWidget window;
    QWidget other;
    window.show();
    other.winId();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    std::vector<bool> told;
    watchStacking(&window, &other, [&](bool above) { told.push_back(above); });
    QObject watches;
    Settle settle(&watches);
    const x11::Atoms* a = x11::atoms();
    const xcb_atom_t stacking = a->ewmh._NET_CLIENT_LIST_STACKING;
    const xcb_window_t w = idOf(window);
    const xcb_window_t o = idOf(other);
    const xcb_window_t stranger = a->root;  // any id but theirs

    struct Step {
        const char* what;
        std::vector<xcb_window_t> order;  // bottom to top
        bool shown;
        std::vector<bool> toldAfter;
    };
    const std::vector<Step> steps{
        {"above", {o, w}, true, {true}},
        {"below", {w, stranger, o}, true, {true, false}},
        {"the other not listed", {w, stranger}, true, {true, false}},
        {"hidden: not asked", {o, w}, false, {true, false}},
        {"shown again", {o, stranger, w}, true, {true, false, true}},
    };
    for (const Step& step : steps) {
        window.setVisible(step.shown);
        setWindows(a->root, stacking, step.order);
        // The answer comes with a later event: two marks, the second after the answer.
        QVERIFY2(settle(o) && settle(o), step.what);
        QVERIFY2(told == step.toldAfter, step.what);
    }
    deleteProperty(a->root, stacking);
}

void X11Test::hiddenWindowGoesToTheOwnersWorkspace() {
    const xcb_atom_t desktop = x11::atoms()->ewmh._NET_WM_DESKTOP;
    QWidget owner;
    QWidget window;
    owner.winId();
    putOnWorkspaceOf(&window, &owner);
    QVERIFY2(values32(idOf(window), desktop, XCB_ATOM_CARDINAL).empty(), "the owner is on no workspace yet");
    setCardinal(idOf(owner), desktop, 3);
    putOnWorkspaceOf(&window, &owner);
    QCOMPARE(values32(idOf(window), desktop, XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{3});
}

// A watch that ends an older one while it takes an event: every watch left takes that event
// once, the ended one not at all.
void X11Test::watchEndedDuringAnEventIsCalledOnce() {
    QWidget window;
    window.winId();
    QObject watches;
    Settle settle(&watches);
    auto* oldest = new QObject(&watches);
    std::array<int, 3> calls{};  // oldest, middle, newest
    x11::watchEvents(oldest, [&](const xcb_generic_event_t&) {
        ++calls[0];
        return false;
    });
    x11::watchEvents(&watches, [&](const xcb_generic_event_t&) {
        ++calls[1];
        return false;
    });
    x11::watchEvents(&watches, [&](const xcb_generic_event_t&) {
        ++calls[2];
        delete std::exchange(oldest, nullptr);
        return false;
    });
    QVERIFY(settle(idOf(window)));
    QVERIFY(!oldest);
    QCOMPARE(calls[0], 0);
    QCOMPARE(calls[1], calls[2]);  // one event or more came: each took every one once
}

// Qt's own main, not the game's set-up: that interns the atoms, and the first test counts
// the batch it sends.
QTEST_MAIN(X11Test)
#include "x11_test.moc"
