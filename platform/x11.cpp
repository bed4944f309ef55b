#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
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

class EventWatch;

// The game's line to the X server, for one application, whose child it is: the connection, the
// atoms and the one native filter that hands each of the server's events to the watches.
class Line final : public QObject, public QAbstractNativeEventFilter {
public:
    Line(QCoreApplication* app, xcb_connection_t* connection) : QObject(app), connection_(connection) {}
    ~Line() override {
        if (atoms_) xcb_ewmh_connection_wipe(&atoms_->ewmh);
        std::free(ewmhCookies_);  // a batch never read: its answers go with the connection
    }

    // The application's line, made at the first call; null when not on X11.
    static Line* now();

    void internAtoms();
    Atoms* atoms();

    void add(EventWatch* watch);
    void remove(EventWatch* watch) { watches_.erase(std::find(watches_.begin(), watches_.end(), watch)); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override;

private:
    xcb_connection_t* connection_;
    xcb_intern_atom_cookie_t* ewmhCookies_ = nullptr;  // pending; freed by libxcb-ewmh on reading
    std::array<xcb_intern_atom_cookie_t, 2> ownCookies_{};
    std::unique_ptr<Atoms> atoms_;
    bool sent_ = false;
    bool read_ = false;
    bool filtering_ = false;  // the native filter installed, at the first watch
    std::vector<EventWatch*> watches_;
};

// Hands the server's events to ON_EVENT; lives as long as its parent, or the line.
class EventWatch final : public QObject {
public:
    EventWatch(QObject* parent, Line* line, OnEvent onEvent) : QObject(parent), line_(line), onEvent_(std::move(onEvent)) {
        line->add(this);
    }
    ~EventWatch() override {
        if (line_) line_->remove(this);
    }

    bool take(const xcb_generic_event_t& event) const { return onEvent_(event); }

private:
    QPointer<Line> line_;
    OnEvent onEvent_;
};

Line* Line::now() {
    xcb_connection_t* c = connection();
    if (!c) return nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    for (QObject* child : app->children())
        if (auto* line = dynamic_cast<Line*>(child)) return line;
    return new Line(app, c);
}

void Line::internAtoms() {
    if (std::exchange(sent_, true)) return;
    atoms_ = std::make_unique<Atoms>();
    ewmhCookies_ = xcb_ewmh_init_atoms(connection_, &atoms_->ewmh);
    ownCookies_ = {intern(connection_, kWmState), intern(connection_, kMotifWmHints)};
    xcb_flush(connection_);
}

Atoms* Line::atoms() {
    internAtoms();
    if (std::exchange(read_, true)) return atoms_.get();
    Atoms& a = *atoms_;
    // Every answer is read, even after a failure: none is left pending.
    const bool ewmhIn = xcb_ewmh_init_atoms_replies(&a.ewmh, std::exchange(ewmhCookies_, nullptr), nullptr);
    a.wmState = atomOf(connection_, ownCookies_[0]);
    a.motifWmHints = atomOf(connection_, ownCookies_[1]);
    if (!ewmhIn || a.wmState == XCB_ATOM_NONE || a.motifWmHints == XCB_ATOM_NONE) {
        qCInfo(screenLog, "the window manager is not asked anything: the X server did not name %s",
               !ewmhIn ? "the EWMH atoms" : "WM_STATE or _MOTIF_WM_HINTS");
        if (ewmhIn) xcb_ewmh_connection_wipe(&a.ewmh);
        atoms_.reset();
        return nullptr;
    }
    a.screen = gameScreen(a.ewmh);
    a.root = a.ewmh.screens[a.screen]->root;
    return atoms_.get();
}

void Line::add(EventWatch* watch) {
    if (!std::exchange(filtering_, true)) QCoreApplication::instance()->installNativeEventFilter(this);
    watches_.push_back(watch);
}

bool Line::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    // The latest first, as Qt calls its filters, until one keeps the event: the help window's
    // workspace watch relies on the stacking order that its later stacking watch reads first.
    // From a copy, each still there asked once: a watch may end others meanwhile.
    const QVarLengthArray<EventWatch*, 16> now(watches_.rbegin(), watches_.rend());
    for (EventWatch* watch : now)
        if (std::find(watches_.begin(), watches_.end(), watch) != watches_.end() && watch->take(event)) return true;
    return false;
}

}  // namespace

xcb_connection_t* connection() {
    if (windowSystem() != WindowSystem::X11) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void internAtoms() {
    if (Line* line = Line::now()) line->internAtoms();
}

Atoms* atoms() {
    Line* line = Line::now();
    return line ? line->atoms() : nullptr;
}

void watchEvents(QObject* owner, OnEvent onEvent) {
    if (Line* line = Line::now()) new EventWatch(owner, line, std::move(onEvent));
}

}  // namespace ziruded::x11
