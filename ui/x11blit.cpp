/*
 * Draws white rectangles and pieces of one image straight into a widget's X11 window, with the
 * image kept in a pixmap on the server. create() gives an object only when the server can take the
 * image's bytes unconverted and the upload succeeds. draw() then sends its requests without
 * waiting for an answer and notes their sequence numbers. An error comes back later through Qt's
 * native event filter, which matches it to those numbers and sets failed_.
 */
#include "x11blit.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSysInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <xcb/xcb.h>

#include "x11.h"
#include "xcbreply.h"

namespace ziruded {

namespace {

// An image format whose pixels an X server of this machine's byte order takes as they are.
struct PixelFormat {
    QImage::Format format;
    std::uint8_t depth;
    std::uint8_t bitsPerPixel;
    std::uint32_t red, green, blue;
};

// The two 16-bit formats differ only in depth and masks, so bits per pixel alone would not tell
// them apart.
constexpr std::array kFormats{
    PixelFormat{QImage::Format_RGB32, 24, 32, 0xff0000, 0x00ff00, 0x0000ff},
    PixelFormat{QImage::Format_RGB30, 30, 32, 0x3ff00000, 0x000ffc00, 0x000003ff},
    PixelFormat{QImage::Format_RGB16, 16, 16, 0xf800, 0x07e0, 0x001f},
    PixelFormat{QImage::Format_RGB555, 15, 16, 0x7c00, 0x03e0, 0x001f},
};

// The result points into the constant table and stays valid; a format not listed there gives null,
// and create() then gives up.
const PixelFormat* pixelFormatOf(QImage::Format format) {
    const auto* f = std::find_if(kFormats.begin(), kFormats.end(),
                                 [format](const PixelFormat& p) { return p.format == format; });
    return f == kFormats.end() ? nullptr : f;
}

// True when WINDOW's pixels are laid out as FORMAT lays out an image of WIDTH pixels a row in
// memory: same depth, bits per pixel, masks, byte order and row padding.
bool takesAsItIs(xcb_connection_t* c, xcb_window_t window, const PixelFormat& format, int width,
                 qsizetype bytesPerLine) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                       : XCB_IMAGE_ORDER_MSB_FIRST;
    // The pixels are sent byte for byte, so a server of the other byte order would read them
    // swapped.
    if (setup->image_byte_order != hostOrder) return false;
    bool packed = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth != format.depth) continue;
        const int padBits = f.data->scanline_pad;
        // Rounds the row up to the server's padding: 101 pixels of 16 bits padded to 32 make 1616
        // bits, rounded to 1632, or 204 bytes. The image's own row length must be the same, or
        // each row would start in the wrong place.
        const qsizetype rowBytes = (qsizetype{width} * f.data->bits_per_pixel + padBits - 1) / padBits * padBits / 8;
        packed = f.data->bits_per_pixel == format.bitsPerPixel && rowBytes == bytesPerLine;
    }
    if (!packed) return false;

    // Both requests go out before either reply is awaited, which costs one round trip instead of
    // two.
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    if (!geometry || !attributes || geometry->depth != format.depth) return false;
    // The window's attributes give only the id of its visual; the colour masks must be looked up
    // in the server's list of screens and depths.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == format.red &&
                           v.data->green_mask == format.green && v.data->blue_mask == format.blue;
    return false;
}

}  // namespace

std::unique_ptr<X11Blit> X11Blit::create(QWidget* window, const QImage& tile) {
    const PixelFormat* format = pixelFormatOf(tile.format());
    xcb_connection_t* c = x11::connection();
    if (!c || !format || tile.isNull()) return nullptr;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto bytes = static_cast<std::uint32_t>(tile.sizeInBytes());
    // The limit counts units of 4 bytes and covers the request header too. With 65535 units,
    // 262140 bytes, a 256 by 256 tile of 32 bits needs 262144 and the header, and is refused.
    const std::uint64_t requestBytes = sizeof(xcb_put_image_request_t) + std::uint64_t{bytes};
    if (!takesAsItIs(c, id, *format, tile.width(), tile.bytesPerLine()) ||
        std::uint64_t{xcb_get_maximum_request_length(c)} * 4 < requestBytes)
        return nullptr;

    // From here the object owns the pixmap and the graphics context, so a return on failure frees
    // them in the destructor.
    std::unique_ptr<X11Blit> blit(new X11Blit(c, id));
    blit->tile_ = xcb_generate_id(c);
    xcb_create_pixmap(c, format->depth, blit->tile_, id, static_cast<std::uint16_t>(tile.width()),
                      static_cast<std::uint16_t>(tile.height()));
    blit->gc_ = xcb_generate_id(c);
    // All channel bits together are full white: 0xf800, 0x07e0 and 0x001f make 0xffff.
    const std::uint32_t white = format->red | format->green | format->blue;
    const std::uint32_t values[] = {white, 0};  // foreground; no GraphicsExpose events back
    xcb_create_gc(c, blit->gc_, id, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    // Waits for the server's verdict. The two creations before it are not checked themselves, but
    // if either failed, the upload would name a missing resource and fail as well.
    const XcbReply<xcb_generic_error_t> failed(xcb_request_check(
        c, xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, blit->tile_, blit->gc_,
                                 static_cast<std::uint16_t>(tile.width()), static_cast<std::uint16_t>(tile.height()),
                                 0, 0, 0, format->depth, bytes, tile.constBits())));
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
    // The requests to free wait in xcb's buffer until it is flushed.
    xcb_flush(connection_);
}

// Keeps the latest sequence numbers in a ring: once it is full, each new one replaces the oldest.
void X11Blit::sent(std::uint32_t sequence) {
    sent_[nextSent_] = sequence;
    nextSent_ = (nextSent_ + 1) % sent_.size();
}

bool X11Blit::ownRequest(std::uint32_t sequence) const {
    // Zero is refused outright, so a slot holding 0 matches no error.
    return sequence != 0 && std::find(sent_.begin(), sent_.end(), sequence) != sent_.end();
}

bool X11Blit::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (event->response_type != 0) return false;  // an event, not an error
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    // Catches a late error whose number has already left the ring, if it names the pixmap or the
    // graphics context. One that names the window counts only by its number.
    const bool ownResource = (error->major_code == XCB_COPY_AREA || error->major_code == XCB_POLY_FILL_RECTANGLE) &&
                             (error->resource_id == tile_ || error->resource_id == gc_);
    if (ownRequest(error->full_sequence) || ownResource) failed_ = true;
    return false;  // Qt reports it as it does every error
}

// Coordinates go to the server unscaled, in the window's device pixels, and must fit 16 bits. The
// rectangles are sent first, so the tile covers them where they overlap.
void X11Blit::draw(std::span<const QRect> whites, const QRect& source, QPoint target) {
    QVarLengthArray<xcb_rectangle_t, 4> rects;
    for (const QRect& r : whites)
        rects.append({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                      static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    if (!rects.isEmpty())
        sent(xcb_poly_fill_rectangle(connection_, window_, gc_, static_cast<std::uint32_t>(rects.size()),
                                     rects.constData())
                 .sequence);
    if (!source.isEmpty())
        sent(xcb_copy_area(connection_, tile_, window_, gc_, static_cast<std::int16_t>(source.x()),
                           static_cast<std::int16_t>(source.y()), static_cast<std::int16_t>(target.x()),
                           static_cast<std::int16_t>(target.y()), static_cast<std::uint16_t>(source.width()),
                           static_cast<std::uint16_t>(source.height()))
                 .sequence);
    xcb_flush(connection_);
}

}  // namespace ziruded
