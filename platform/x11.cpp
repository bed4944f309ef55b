#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "screenlog.h"
#include "windowing.h"
#include "xcbreply.h"

namespace ziruded::x11 {

namespace {

constexpr std::string_view kWmState = "WM_STATE";
constexpr std::string_view kMotifWmHints = "_MOTIF_WM_HINTS";

// The requests sent and, once read, their answers; for one connection.
struct AtomCache {
    xcb_connection_t* connection = nullptr;
    xcb_intern_atom_cookie_t* ewmhCookies = nullptr;  // pending; freed by libxcb-ewmh on reading
    std::array<xcb_intern_atom_cookie_t, 2> ownCookies{};
    std::unique_ptr<Atoms> atoms;
    bool read = false;
};

AtomCache cache;

xcb_intern_atom_cookie_t intern(xcb_connection_t* connection, std::string_view name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The screen the connection was opened on: the only one, as on nearly every server; otherwise
// the one DISPLAY names.
int gameScreen(const xcb_ewmh_connection_t& ewmh) {
    if (ewmh.nb_screens <= 1) return 0;
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
    std::free(host);
    return screen >= 0 && screen < ewmh.nb_screens ? screen : 0;
}

void forget() {
    if (cache.atoms) xcb_ewmh_connection_wipe(&cache.atoms->ewmh);
    std::free(cache.ewmhCookies);  // a batch never read: its answers go with the connection
    cache = AtomCache{};
}

// The cache goes with the application that owns the connection.
void forgetWithApplication() {
    auto* sentinel = new QObject(QCoreApplication::instance());
    QObject::connect(sentinel, &QObject::destroyed, [] { forget(); });
}

class EventWatch;

// The one native filter: hands each of the server's events to the watches.
class EventRoute final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit EventRoute(QObject* parent) : QObject(parent) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~EventRoute() override { route = nullptr; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override;

    static inline EventRoute* route = nullptr;
    std::vector<EventWatch*> watches;
};

// Hands the server's events to ON_EVENT; lives as long as its parent.
class EventWatch final : public QObject {
public:
    EventWatch(QObject* parent, OnEvent onEvent) : QObject(parent), onEvent_(std::move(onEvent)) {
        if (!EventRoute::route) EventRoute::route = new EventRoute(QCoreApplication::instance());
        EventRoute::route->watches.push_back(this);
    }
    ~EventWatch() override {
        if (!EventRoute::route) return;
        auto& watches = EventRoute::route->watches;
        watches.erase(std::find(watches.begin(), watches.end(), this));
    }

    bool take(const xcb_generic_event_t& event) const { return onEvent_(event); }

private:
    OnEvent onEvent_;
};

bool EventRoute::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    // The latest first, as Qt calls its filters, until one keeps the event: the help window's
    // workspace watch relies on the stacking order that its later stacking watch reads first.
    // From a copy, each still there asked once: a watch may end others meanwhile.
    const QVarLengthArray<EventWatch*, 16> now(watches.rbegin(), watches.rend());
    for (EventWatch* watch : now)
        if (std::find(watches.begin(), watches.end(), watch) != watches.end() && watch->take(event)) return true;
    return false;
}

}  // namespace

xcb_connection_t* connection() {
    if (windowSystem() != WindowSystem::X11) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void internAtoms() {
    xcb_connection_t* c = connection();
    if (!c) return;
    if (cache.connection == c) return;  // sent already
    forget();
    cache.connection = c;
    cache.atoms = std::make_unique<Atoms>();
    cache.ewmhCookies = xcb_ewmh_init_atoms(c, &cache.atoms->ewmh);
    cache.ownCookies = {intern(c, kWmState), intern(c, kMotifWmHints)};
    xcb_flush(c);
    forgetWithApplication();
}

Atoms* atoms() {
    internAtoms();
    if (!cache.connection || cache.read) return cache.atoms.get();
    cache.read = true;
    Atoms& a = *cache.atoms;
    // Every answer is read, even after a failure: none is left pending.
    const bool ewmhIn = xcb_ewmh_init_atoms_replies(&a.ewmh, std::exchange(cache.ewmhCookies, nullptr), nullptr);
    a.wmState = atomOf(cache.connection, cache.ownCookies[0]);
    a.motifWmHints = atomOf(cache.connection, cache.ownCookies[1]);
    if (!ewmhIn || a.wmState == XCB_ATOM_NONE || a.motifWmHints == XCB_ATOM_NONE) {
        qCInfo(screenLog, "the window manager is not asked anything: the X server did not name %s",
               !ewmhIn ? "the EWMH atoms" : "WM_STATE or _MOTIF_WM_HINTS");
        if (ewmhIn) xcb_ewmh_connection_wipe(&a.ewmh);
        cache.atoms.reset();
        return nullptr;
    }
    a.screen = gameScreen(a.ewmh);
    a.root = a.ewmh.screens[a.screen]->root;
    return cache.atoms.get();
}

void watchEvents(QObject* owner, OnEvent onEvent) { new EventWatch(owner, std::move(onEvent)); }

}  // namespace ziruded::x11
