/*
 * Keeps the picture's tile as a pixmap in the X server and shows each move with a white fill and a
 * copy straight onto the window. Creation first proves that the tile's bytes are laid out as the
 * window's pixels are, then uploads them and waits for the server's verdict. After that each draw
 * is sent without waiting, so a refusal arrives later as an event. The sequence numbers noted
 * while drawing let the event watch recognise such a refusal and set a flag that is never cleared,
 * and from then on every move is given up.
 */
#include "x11blit.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <xcb/xcb.h>

#include "screenlog.h"
#include "x11.h"
#include "xcbreply.h"

namespace ziruded {

namespace {

// An image format whose pixels an X server of this machine's byte order takes as they are.
struct PixelFormat {
    QImage::Format format;
    // Depth counts the bits of a pixel that carry colour, while bitsPerPixel is the room it takes
    // in memory: 24 in 32, or 15 in 16.
    std::uint8_t depth;
    std::uint8_t bitsPerPixel;
    std::uint32_t red, green, blue;
};

// The masks must equal those of the window's visual bit for bit. An image format without an entry
// here, such as one with alpha, gets no copy.
constexpr std::array kFormats{
    PixelFormat{QImage::Format_RGB32, 24, 32, 0xff0000, 0x00ff00, 0x0000ff},
    PixelFormat{QImage::Format_RGB30, 30, 32, 0x3ff00000, 0x000ffc00, 0x000003ff},
    PixelFormat{QImage::Format_RGB16, 16, 16, 0xf800, 0x07e0, 0x001f},
    PixelFormat{QImage::Format_RGB555, 15, 16, 0x7c00, 0x03e0, 0x001f},
};

const PixelFormat* pixelFormatOf(QImage::Format format) {
    const auto* f = std::find_if(kFormats.begin(), kFormats.end(),
                                 [format](const PixelFormat& p) { return p.format == format; });
    return f == kFormats.end() ? nullptr : f;
}

// Why WINDOW's pixels are not laid out as FORMAT lays out an image of WIDTH pixels a row in
// memory (same depth, bits per pixel, masks, byte order and row padding); null when they are.
const char* whyNotAsItIs(xcb_connection_t* c, xcb_window_t window, const PixelFormat& format, int width,
                 qsizetype bytesPerLine) {
    // The setup came with the connection, so the byte order, pixmap formats and visuals are read
    // without asking the server.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                       : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder) return "the X server's byte order is not this machine's";
    // Stays false when the server lists no format of this depth, which refuses the window too.
    bool packed = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth != format.depth) continue;
        const int padBits = f.data->scanline_pad;
        // Rounds a row up to the server's padding unit, in bits, then turns it into bytes: 33
        // pixels of 16 bits with a pad of 32 are 528 bits, rounded up to 544, so 68 bytes.
        const qsizetype rowBytes = (qsizetype{width} * f.data->bits_per_pixel + padBits - 1) / padBits * padBits / 8;
        packed = f.data->bits_per_pixel == format.bitsPerPixel && rowBytes == bytesPerLine;
    }
    if (!packed) return "the X server pads or packs the window's pixels otherwise";

    // Both requests go out before either reply is read, so the two answers cost one round trip.
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    if (!geometry || !attributes) return "the X server did not describe the window";
    // Copying between drawables of different depths is an error in X, so equal masks alone would
    // not be enough.
    if (geometry->depth != format.depth) return "the window's depth is not the tile's";
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == format.red &&
                                   v.data->green_mask == format.green && v.data->blue_mask == format.blue
                               ? nullptr
                               : "the window's visual is not the tile's colour layout";
    return "the window's visual is unknown";
}

using Bands = QVarLengthArray<QRect, 4>;

// `whole` less `hole`, a rectangle inside it or empty: up to four bands around the hole, in
// the order a region keeps its rectangles (top to bottom, then left to right).
Bands around(const QRect& whole, const QRect& hole) {
    if (hole.isEmpty()) return {whole};
    Bands bands;
    const auto add = [&bands](const QRect& r) {
        if (!r.isEmpty()) bands.append(r);
    };
    add({whole.left(), whole.top(), whole.width(), hole.top() - whole.top()});
    add({whole.left(), hole.top(), hole.left() - whole.left(), hole.height()});
    add({hole.right() + 1, hole.top(), whole.right() - hole.right(), hole.height()});
    add({whole.left(), hole.bottom() + 1, whole.width(), whole.bottom() - hole.bottom()});
    return bands;
}

constexpr const char* kPath = "X11 copy";  // in the log's "no X11 copy: why"

}  // namespace

std::unique_ptr<X11Blit> X11Blit::create(xcb_window_t id, const QImage& tile) {
    xcb_connection_t* c = x11::connection();
    if (!c) return refused(kPath, "no connection to the X server");
    const PixelFormat* format = pixelFormatOf(tile.format());
    if (!format || tile.isNull()) return refused(kPath, "the window's pixels are in a format it does not know");
    const auto bytes = static_cast<std::uint32_t>(tile.sizeInBytes());
    if (const char* why = whyNotAsItIs(c, id, *format, tile.width(), tile.bytesPerLine())) return refused(kPath, why);
    // The limit is counted in units of four bytes: 65535 units are 262140 bytes, too few for a 256
    // by 256 tile of 32 bits. A longer request would make xcb shut down the connection, which Qt
    // shares.
    if (std::uint64_t{xcb_get_maximum_request_length(c)} * 4 < sizeof(xcb_put_image_request_t) + std::uint64_t{bytes})
        return refused(kPath, "the tile is larger than one request");

    // Exists before the server's objects are confirmed, so that a refusal further down destroys it
    // and its destructor frees whichever of them was made.
    std::unique_ptr<X11Blit> blit(new X11Blit(c, id));
    const auto width = static_cast<std::uint16_t>(tile.width());
    const auto height = static_cast<std::uint16_t>(tile.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // All colour bits set is white in each of the formats: 0xf800, 0x07e0 and 0x001f together give
    // 0xffff.
    const std::uint32_t white = format->red | format->green | format->blue;
    const std::uint32_t values[] = {white, 0};  // foreground; no GraphicsExpose events back
    // All three sent, then checked: one wait for the server.
    const auto pixmapAsked = xcb_create_pixmap_checked(c, format->depth, pixmap, id, width, height);
    const auto gcAsked = xcb_create_gc_checked(c, gc, id, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    const auto putAsked = xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, height, 0, 0, 0,
                                                format->depth, bytes, tile.constBits());
    // Errors of checked requests are handed over here and do not reach the event watch, unlike
    // those of the unchecked requests in draw().
    const XcbReply<xcb_generic_error_t> pixmapFailed(xcb_request_check(c, pixmapAsked));
    const XcbReply<xcb_generic_error_t> gcFailed(xcb_request_check(c, gcAsked));
    const XcbReply<xcb_generic_error_t> putFailed(xcb_request_check(c, putAsked));
    if (!pixmapFailed) blit->tile_ = pixmap;  // freed with the copy: only what was made
    if (!gcFailed) blit->gc_ = gc;
    if (pixmapFailed) return refused(kPath, "the X server made no pixmap for the tile");
    if (gcFailed) return refused(kPath, "the X server made no graphics context");
    if (putFailed) return refused(kPath, "the X server took no tile");
    // The raw pointer stays valid because the watch is tied to a member of the object it points
    // to.
    x11::watchEvents(&blit->watch_, [blit = blit.get()](const xcb_generic_event_t& event) {
        blit->noteError(event);
        return false;  // Qt reports it as it does every error
    });
    return blit;
}

X11Blit::X11Blit(xcb_connection_t* connection, xcb_window_t window) : connection_(connection), window_(window) {}

X11Blit::~X11Blit() {
    if (!qGuiApp) return;  // the connection went with the application
    if (gc_ != XCB_NONE) xcb_free_gc(connection_, gc_);
    if (tile_ != XCB_NONE) xcb_free_pixmap(connection_, tile_);
    xcb_flush(connection_);
}

Presenter::Outcome X11Blit::show(const Move& move) {
    if (failed_) return {Outcome::GivesUp, "the X server refused one of its requests"};
    // The bounding rectangle of both places, so corners that neither covers are whitened too. From
    // 10,10 to 13,12, a tile of 20 by 20 changes 23 by 22 pixels.
    const QRect changed = (move.was | move.now) & move.area;
    // Qt decides the pixels the play area shares with its neighbours at a fractional ratio; under
    // a control (the paddle mid-drag) Qt paints it, the control on top.
    if (!move.inside.contains(changed) || move.covers(changed)) return {Outcome::QtPaints};
    // A tile cut off by the edge is copied from the matching offset: 40 pixels wide at x -5, with
    // the inside starting at 0, it shows 35 pixels taken from x 5 of the tile.
    const QRect shown = move.now & move.inside;
    draw(around(changed, shown), shown.translated(-move.now.topLeft()), shown.topLeft());
    return {Outcome::OnWindow};
}

void X11Blit::sent(std::uint32_t sequence) {
    // Overwrites the oldest entry once the ring is full. A draw sends at most two requests, so the
    // 64 entries reach back at least 32 draws.
    sent_[nextSent_] = sequence;
    nextSent_ = (nextSent_ + 1) % sent_.size();
}

bool X11Blit::ownRequest(std::uint32_t sequence) const {
    // Unused entries hold 0, so a sequence of 0 would otherwise match a ring not yet filled.
    return sequence != 0 && std::find(sent_.begin(), sent_.end(), sequence) != sent_.end();
}

void X11Blit::noteError(const xcb_generic_event_t& event) {
    if (event.response_type != 0) return;  // an event, not an error
    const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
    // Catches an error whose sequence has already left the ring, by the tile or graphics context
    // it names. An error that names the window counts only through its sequence.
    const bool ownResource = (error.major_code == XCB_COPY_AREA || error.major_code == XCB_POLY_FILL_RECTANGLE) &&
                             (error.resource_id == tile_ || error.resource_id == gc_);
    if (ownRequest(error.full_sequence) || ownResource) failed_ = true;
}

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
    // Without the flush the requests could sit in xcb's buffer and the move would show late.
    xcb_flush(connection_);
}

}  // namespace ziruded
