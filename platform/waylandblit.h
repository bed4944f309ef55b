#pragma once
// Straight to the compositor on Wayland: the play area as a sub-surface of the window, with
// buffers of its own, each brought up to date by repainting only what changed since it was last
// shown, and given to the compositor no faster than it shows them. Qt 6.4's shm backing store
// copies the whole window into a fresh buffer whenever the compositor still holds the last one,
// which it does at almost every tick: 84 % of the game's CPU under weston went to that copy.
// Measured in turns under a headless weston at speed 10, the main window alone: 0.16 to 0.22 s
// of CPU per 10 s at scales 1 and 2, against 0.63 to 1.40 s through Qt's backing store.

#include <QImage>
#include <QObject>
#include <QSize>
#include <cstdint>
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
    // For AREA in its top-level window, shown natively on Wayland with whole device pixels per
    // pixel and no scaling of Qt's own on top of the compositor's: null anywhere else.
    static std::unique_ptr<WaylandBlit> create(PlayArea& area);
    ~WaylandBlit() override;

    const char* name() const override { return "the Wayland sub-surface"; }
    // Unfit once the window's surface, its scale or the play area's place changed; checked while
    // no frame waits: one waiting is checked when it comes.
    std::optional<Unfit> unfit() const override;
    // Between frames a move is only noted; the next frame draws it.
    bool show(QPoint from, const QRect& changed) override;
    // Qt's paint of the whole play area first, then the sub-surface off the screen.
    void stepAside(const char* why) override;

    bool shown() const { return given_ != nullptr; }

    // The pixels last given to the compositor, null while hidden.
    QImage given() const;

private:
    struct Buffer;
    WaylandBlit(PlayArea& area, wl_display* display, wl_surface* parent, QPoint position, QSize size, int scale);
    bool bind();
    // Marks CHANGED (logical) for the next frame.
    void note(const QRect& changed);
    // Whether the last frame given is not shown yet: the next waits for it.
    bool framePending() const { return frame_ != nullptr; }
    // Repaints what a free buffer lacks, white with the tile where it is now, and gives it to the
    // compositor as the next frame; says why not when it cannot, null when drawn. Until the
    // window's surface next commits, the compositor does not show a new sub-surface.
    const char* draw();
    // The frame that waits, once the compositor has shown the last one.
    void drawWaiting();
    // Takes the sub-surface off the screen: what lies under it shows again.
    void hide();
    // A buffer the compositor does not hold, made if there is room; null, saying WHY, when none.
    Buffer* freeBuffer(const char*& why);
    static void frameShown(void* blit, wl_callback* callback, std::uint32_t time);
    static const wl_callback_listener kFrameListener;

    PlayArea& area_;
    wl_display* display_;
    wl_surface* parent_;
    QPoint position_;  // in the parent surface's coordinates
    QSize size_;       // logical
    int scale_;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;  // the display, with its events on this queue
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    const Buffer* given_ = nullptr;  // the buffer on screen; null while hidden
    wl_callback* frame_ = nullptr;  // asked with the last buffer given, until the compositor shows it
    bool changed_ = false;          // since the last buffer given
    QObject context_;  // for the waiting frame's call: it goes with the sub-surface
};

}  // namespace ziruded
