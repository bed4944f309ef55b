#include "waylandblit.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "screenlog.h"
#include "windowing.h"

namespace ziruded {

namespace {

// Two are enough when the compositor lets go of a buffer as soon as it has the next one; a third
// covers one that keeps the last two until its next repaint.
constexpr std::size_t kMaxBuffers = 3;

QPlatformNativeInterface* nativeInterface() {
    if (windowSystem() != WindowSystem::Wayland) return nullptr;
    return QGuiApplication::platformNativeInterface();
}

wl_surface* surfaceOf(QWindow* window) {
    QPlatformNativeInterface* native = nativeInterface();
    return native ? static_cast<wl_surface*>(native->nativeResourceForWindow(QByteArrayLiteral("surface"), window))
                  : nullptr;
}

// Where WIDGET's top-left corner lies on its window's surface: past Qt's own decorations, if any.
QPoint positionOnSurface(const QWidget* widget) {
    const QWidget* window = widget->window();
    const QMargins frame = window->windowHandle()->frameMargins();
    return QPoint(frame.left(), frame.top()) + widget->mapTo(window, QPoint());
}

// The window's whole device pixels per pixel, all of them the compositor's; 0 if there is a
// fraction, or a scaling of Qt's own on top.
int compositorScale(const QWidget* widget) {
    const QWindow* window = widget->window()->windowHandle();
    const QPlatformWindow* platform = window ? window->handle() : nullptr;
    if (!platform) return 0;
    const qreal scale = platform->devicePixelRatio();
    if (scale < 1 || scale != qRound(scale) || window->devicePixelRatio() != scale) return 0;
    return qRound(scale);
}

constexpr const char* kPath = "Wayland sub-surface";  // in the log's "no Wayland sub-surface: why"

// The compositor is done with a buffer: it may be drawn on again.
const wl_buffer_listener kBufferListener{
    .release = [](void* busy, wl_buffer*) { *static_cast<bool*>(busy) = false; },
};


struct Globals {
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
};

void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 3 && !globals->compositor)
        globals->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 3));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && !globals->subcompositor)
        globals->subcompositor =
            static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !globals->shm)
        globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

const wl_registry_listener kRegistryListener{
    .global = announced,
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};


// White over DEVICE of IMAGE, then TILE at AT over it: what Qt's paint of the play area puts
// there, as the tile goes unscaled to its device pixel.
void fill(QImage& image, const QRect& device, const QImage& tile, QPoint at) {
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + device.left(), row + device.right() + 1, QRgb{0xffffffff});
    }
    const QRect shown = device & QRect(at, tile.size());
    const auto bytes = std::size_t(shown.width()) * sizeof(QRgb);
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(y)) + shown.left(),
                    reinterpret_cast<const QRgb*>(tile.constScanLine(y - at.y())) + (shown.left() - at.x()), bytes);
}


}  // namespace

struct WaylandBlit::Buffer {
    wl_buffer* buffer = nullptr;
    void* data = MAP_FAILED;
    std::size_t bytes = 0;
    QImage image;
    QRect stale;  // bounds the device pixels changed since this buffer was last given
    bool busy = false;

    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (data != MAP_FAILED) munmap(data, bytes);
    }
};

std::unique_ptr<WaylandBlit> WaylandBlit::create(QWidget& area, const Move& move,
                                                 std::function<void(const Outcome&)> steppedAside) {
    QPlatformNativeInterface* native = nativeInterface();
    QWindow* window = area.window()->windowHandle();
    if (!native || !window) return refused(kPath, "no native Wayland window");
    const int scale = compositorScale(&area);
    if (!scale) return refused(kPath, "a fractional scale, or one of Qt's own");
    if (move.tile.format() != QImage::Format_RGB32) return refused(kPath, "the window's pixels are not 32-bit RGB");
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")));
    wl_surface* parent = surfaceOf(window);
    if (!display || !parent) return refused(kPath, "Qt gave no display or surface");
    std::unique_ptr<WaylandBlit> blit(
        new WaylandBlit(display, parent, positionOnSurface(&area), move.area.size() / scale, scale,
                        std::move(steppedAside)));
    if (!blit->bind()) return refused(kPath, "the compositor offers no sub-surfaces or shared memory");
    return blit;
}

WaylandBlit::WaylandBlit(wl_display* display, wl_surface* parent, QPoint position, QSize size, int scale,
                         std::function<void(const Outcome&)> steppedAside)
    : display_(display), parent_(parent), position_(position), size_(size), scale_(scale),
      steppedAside_(std::move(steppedAside)) {}

// Our objects answer on a queue of their own: Qt's thread reads their events, and we take them
// when we next draw, so that Qt never calls back into the game.
bool WaylandBlit::bind() {
    queue_ = wl_display_create_queue(display_);
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (!queue_ || !wrapper_) return false;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    Globals globals;
    wl_registry* registry = wl_display_get_registry(wrapper_);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    const bool answered = wl_display_roundtrip_queue(display_, queue_) >= 0;
    wl_registry_destroy(registry);  // no later announcement can reach `globals`
    compositor_ = globals.compositor;
    subcompositor_ = globals.subcompositor;
    shm_ = globals.shm;
    if (!answered || !compositor_ || !subcompositor_ || !shm_) return false;

    surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(surface_, none);  // clicks go through to the window
    wl_region_destroy(none);
    subsurface_ = wl_subcompositor_get_subsurface(subcompositor_, surface_, parent_);
    wl_subsurface_set_position(subsurface_, position_.x(), position_.y());
    wl_subsurface_set_desync(subsurface_);  // each tick shows on its own commit
    return true;
}

WaylandBlit::~WaylandBlit() {
    if (frame_) wl_callback_destroy(frame_);
    if (subsurface_) wl_subsurface_destroy(subsurface_);
    if (surface_) wl_surface_destroy(surface_);
    buffers_.clear();
    if (shm_) wl_shm_destroy(shm_);
    if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (wrapper_) wl_proxy_wrapper_destroy(wrapper_);
    wl_display_flush(display_);
    if (queue_) wl_event_queue_destroy(queue_);
}

Presenter::Outcome WaylandBlit::show(const Move& move) {
    if (move.covers(move.area)) return stepAside("a control lies over the play area");
    const QPoint offset = move.origin.toPoint();  // whole device pixels at a whole scale
    note((move.was | move.now).translated(-offset));
    waitingTile_ = move.tile;
    waitingAt_ = move.now.topLeft() - offset;
    if (shown() && framePending()) return {Outcome::Above};
    const bool wasShown = shown();
    if (const char* why = draw(waitingTile_, waitingAt_)) return stepAside(why);
    // A sub-surface made or shown again appears with the window's next commit: Qt's paint of the
    // same move brings it.
    return {wasShown ? Outcome::Above : Outcome::QtPaints};
}

Presenter::Outcome WaylandBlit::stepAside(const char* why) {
    if (!shown()) return {Outcome::QtPaints};
    if (frame_) wl_callback_destroy(frame_);
    frame_ = nullptr;
    changed_ = false;
    // Taken off with Qt's paint of the play area under it, in the same frame.
    if (!synced_) wl_subsurface_set_sync(subsurface_);
    synced_ = true;
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    // What changes from now on is drawn by Qt, not noted here.
    for (const auto& buffer : buffers_) buffer->stale = QRect(QPoint(), size_ * scale_);
    given_ = nullptr;
    return {Outcome::StepsAside, why};
}

WaylandBlit::Buffer* WaylandBlit::freeBuffer(const char*& why) {
    for (const auto& buffer : buffers_)
        if (!buffer->busy) return buffer.get();
    if (buffers_.size() == kMaxBuffers) {
        why = "the compositor holds every buffer";
        return nullptr;
    }

    const QSize device = size_ * scale_;
    const int stride = device.width() * 4;
    auto buffer = std::make_unique<Buffer>();
    buffer->bytes = std::size_t(stride) * std::size_t(device.height());
    const int fd = memfd_create("ziruded-play-area", MFD_CLOEXEC);
    if (fd < 0) {
        why = "no memory for a new buffer: memfd_create failed";
        return nullptr;
    }
    if (ftruncate(fd, off_t(buffer->bytes)) == 0) {
        buffer->data = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (buffer->data == MAP_FAILED) why = "no memory for a new buffer: mmap failed";
    } else {
        why = "no memory for a new buffer: ftruncate failed";
    }
    if (buffer->data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int(buffer->bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, device.width(), device.height(), stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);  // the buffer keeps the memory
    close(fd);
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, &buffer->busy);
    buffer->image = QImage(static_cast<uchar*>(buffer->data), device.width(), device.height(), stride, QImage::Format_RGB32);
    buffer->stale = buffer->image.rect();
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

const wl_callback_listener WaylandBlit::kFrameListener{.done = WaylandBlit::frameShown};

void WaylandBlit::note(const QRect& pixels) {
    for (const auto& buffer : buffers_) buffer->stale |= pixels;
    changed_ = true;
}

void WaylandBlit::frameShown(void* data, wl_callback* callback, std::uint32_t) {
    auto* blit = static_cast<WaylandBlit*>(data);
    wl_callback_destroy(callback);
    blit->frame_ = nullptr;
    // From inside Qt's Wayland dispatch: told once that is done, if the sub-surface still exists.
    if (blit->changed_)
        QMetaObject::invokeMethod(&blit->context_, [blit] { blit->drawWaiting(); }, Qt::QueuedConnection);
}

void WaylandBlit::drawWaiting() {
    if (!changed_ || !shown() || framePending()) return;
    if (const char* why = draw(waitingTile_, waitingAt_)) steppedAside_(stepAside(why));
}

const char* WaylandBlit::draw(const QImage& tile, QPoint at) {
    if (tile.format() != QImage::Format_RGB32) return "the window's pixels are not 32-bit RGB";
    wl_display_dispatch_queue_pending(display_, queue_);  // the releases Qt's thread has read
    const char* why = nullptr;
    Buffer* buffer = freeBuffer(why);
    if (!buffer) return why;
    const QRect stale = buffer->stale & buffer->image.rect();
    fill(buffer->image, stale, tile, at);
    buffer->stale = QRect();
    if (synced_) wl_subsurface_set_desync(subsurface_);  // each tick shows on its own commit
    synced_ = false;
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    const QRect damage(stale.topLeft() / scale_, stale.bottomRight() / scale_);  // in the surface's pixels
    wl_surface_damage(surface_, damage.x(), damage.y(), damage.width(), damage.height());
    // Told on Qt's queue, so that the next frame is drawn as soon as Qt reads that this one is shown.
    frame_ = wl_surface_frame(surface_);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(frame_), nullptr);
    wl_callback_add_listener(frame_, &kFrameListener, this);
    wl_surface_commit(surface_);
    wl_display_flush(display_);
    buffer->busy = true;
    given_ = buffer;
    changed_ = false;
    return nullptr;
}

QImage WaylandBlit::given() const {
    if (!given_) return {};
    QImage copy = given_->image.copy();
    copy.setDevicePixelRatio(scale_);
    return copy;
}

}  // namespace ziruded
