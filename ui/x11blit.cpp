#include "x11blit.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSysInfo>
#include <QVarLengthArray>
#include <cstdint>
#include <xcb/xcb.h>

#include "xcbreply.h"

namespace ziruded {

namespace {

constexpr std::uint8_t kDepth = 24;
constexpr std::uint8_t kBitsPerPixel = 32;
constexpr std::uint32_t kWhite = 0xffffff;

// True when the server lays out pixels of depth 24 as an opaque 32-bit QImage does in memory.
bool takesRgb32As24(xcb_connection_t* c, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                       : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder) return false;
    bool packed = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == kDepth) packed = f.data->bits_per_pixel == kBitsPerPixel;
    if (!packed) return false;

    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!geometry || !attributes || geometry->depth != kDepth) return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                           v.data->green_mask == 0x00ff00 && v.data->blue_mask == 0x0000ff;
    return false;
}

// 0xffRRGGBB in every pixel: the X server takes the low 24 bits, the top byte is padding.
bool opaque32(const QImage& image) {
    if (image.format() == QImage::Format_RGB32) return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<X11Blit> X11Blit::create(QWidget* window, const QImage& tile) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !opaque32(tile)) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return nullptr;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto bytes = static_cast<std::uint32_t>(tile.sizeInBytes());
    // one request, rows unpadded: 32-bit pixels need no padding to the server's 32-bit scanline
    const std::uint64_t requestBytes = sizeof(xcb_put_image_request_t) + std::uint64_t{bytes};
    if (!takesRgb32As24(c, id) || std::uint64_t{xcb_get_maximum_request_length(c)} * 4 < requestBytes)
        return nullptr;

    std::unique_ptr<X11Blit> blit(new X11Blit(c, id));
    blit->tile_ = xcb_generate_id(c);
    xcb_create_pixmap(c, kDepth, blit->tile_, id, static_cast<std::uint16_t>(tile.width()),
                      static_cast<std::uint16_t>(tile.height()));
    blit->gc_ = xcb_generate_id(c);
    const std::uint32_t values[] = {kWhite, 0};  // foreground; no GraphicsExpose events back
    xcb_create_gc(c, blit->gc_, id, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    const XcbReply<xcb_generic_error_t> failed(xcb_request_check(
        c, xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, blit->tile_, blit->gc_,
                                 static_cast<std::uint16_t>(tile.width()), static_cast<std::uint16_t>(tile.height()),
                                 0, 0, 0, kDepth, bytes, tile.constBits())));
    if (failed) return nullptr;
    QCoreApplication::instance()->installNativeEventFilter(blit.get());
    return blit;
}

X11Blit::X11Blit(xcb_connection_t* connection, xcb_window_t window) : connection_(connection), window_(window) {}

X11Blit::~X11Blit() {
    if (!qGuiApp) return;  // the connection went with the application
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (gc_ != XCB_NONE) xcb_free_gc(connection_, gc_);
    if (tile_ != XCB_NONE) xcb_free_pixmap(connection_, tile_);
    xcb_flush(connection_);
}

bool X11Blit::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (event->response_type != 0) return false;  // an event, not an error
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    if (error->major_code == XCB_COPY_AREA || error->major_code == XCB_POLY_FILL_RECTANGLE) failed_ = true;
    return false;  // Qt reports it as it does every error
}

void X11Blit::draw(std::span<const QRect> whites, const QRect& source, QPoint target) {
    QVarLengthArray<xcb_rectangle_t, 4> rects;
    for (const QRect& r : whites)
        rects.append({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                      static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    if (!rects.isEmpty())
        xcb_poly_fill_rectangle(connection_, window_, gc_, static_cast<std::uint32_t>(rects.size()), rects.constData());
    if (!source.isEmpty())
        xcb_copy_area(connection_, tile_, window_, gc_, static_cast<std::int16_t>(source.x()),
                      static_cast<std::int16_t>(source.y()), static_cast<std::int16_t>(target.x()),
                      static_cast<std::int16_t>(target.y()), static_cast<std::uint16_t>(source.width()),
                      static_cast<std::uint16_t>(source.height()));
    xcb_flush(connection_);
}

}  // namespace ziruded
