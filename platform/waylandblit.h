#pragma once
// Straight to the compositor on Wayland: the play area as a sub-surface of the window, with
// buffers of its own, each brought up to date by repainting only what changed since it was last
// shown, and given to the compositor no faster than it shows them. Qt 6.4's shm backing store
// copies the whole window into a fresh buffer whenever the compositor still holds the last one,
// which it does at almost every tick: 84 % of the game's CPU under weston went to that copy.
// Measured in turns under a headless weston at speed 10, the main window alone: 0.16 to 0.22 s
// of CPU per 10 s at scales 1 and 2, against 0.63 to 1.40 s through Qt's backing store. Qt 6.8's
// (6.8.2 here) copies only what changed into the fresh buffer, yet still costs 2 to 3.1 times
// the sub-surface (bench/perf.sh, qt_paint): made whatever the Qt.

#include <QImage>
#include <QObject>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "presenter.h"

struct wl_buffer;
struct wl_callback;
struct wl_callback_listener;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

class QWidget;

namespace ziruded {

class WaylandBlit final : public Presenter {
public:
    // For the play area AREA in its top-level window, shown natively on Wayland with whole device
    // pixels per pixel and no scaling of Qt's own on top of the compositor's, MOVE's tile in 32-bit
    // RGB: null anywhere else. A move that waits for the compositor's next frame is drawn from the
    // event loop once it comes; where it cannot be, the sub-surface steps aside and tells
    // STEPPED_ASIDE.
    static std::unique_ptr<WaylandBlit> create(QWidget& area, const Move& move,
                                               std::function<void(const Outcome&)> steppedAside);
    ~WaylandBlit() override;

    const char* name() const override { return "the Wayland sub-surface"; }
    // Drawn at once, or noted while the compositor has not shown the last frame: the next one
    // draws it. Steps aside when a control lies over the play area or no buffer is free.
    Outcome show(const Move& move) override;

    bool shown() const { return given_ != nullptr; }

    // The pixels last given to the compositor, null while hidden.
    QImage given() const;

private:
    struct Buffer;
    WaylandBlit(wl_display* display, wl_surface* parent, QPoint position, QSize size, int scale,
                std::function<void(const Outcome&)> steppedAside);
    bool bind();
    // Marks PIXELS (device pixels of the play area) for the next frame.
    void note(const QRect& pixels);
    // Whether the last frame given is not shown yet: the next waits for it.
    bool framePending() const { return frame_ != nullptr; }
    // Repaints what a free buffer lacks, white with TILE at AT, and gives it to the compositor as
    // the next frame; says why not when it cannot, null when drawn. Until the window's surface
    // next commits, the compositor does not show a new sub-surface.
    const char* draw(const QImage& tile, QPoint at);
    // Off the screen with the window's next commit, for WHY; Qt's paint of the play area brings it.
    Outcome stepAside(const char* why);
    // The move that waits, once the compositor has shown the last frame.
    void drawWaiting();
    // A buffer the compositor does not hold, made if there is room; null, saying WHY, when none.
    Buffer* freeBuffer(const char*& why);
    static void frameShown(void* blit, wl_callback* callback, std::uint32_t time);
    static const wl_callback_listener kFrameListener;

    wl_display* display_;
    wl_surface* parent_;
    QPoint position_;  // in the parent surface's coordinates
    QSize size_;       // logical
    int scale_;
    std::function<void(const Outcome&)> steppedAside_;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;  // the display, with its events on this queue
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    bool synced_ = false;  // its state applied with the window's commits, while it steps aside
    std::vector<std::unique_ptr<Buffer>> buffers_;
    const Buffer* given_ = nullptr;  // the buffer on screen; null while hidden
    wl_callback* frame_ = nullptr;  // asked with the last buffer given, until the compositor shows it
    bool changed_ = false;          // since the last buffer given
    QImage waitingTile_;            // the tile of the last move, and where it goes
    QPoint waitingAt_;
    QObject context_;  // for the call that a frame is due: it goes with the sub-surface
};

}  // namespace ziruded
