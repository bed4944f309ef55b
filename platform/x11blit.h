#pragma once
// Straight to an X11 window: the picture's tile kept in the X server in the window's own pixel
// format and at its device pixel ratio, drawn with a copy there, and white fills. Qt's backing
// store would send the changed pixels to its own server-side copy of the window first, then
// copy them on: twice the work for the server, and more for the game (at QT_SCALE_FACTOR=2, 2.5
// times the game's CPU, most of it filling, blitting and sending the repainted pixels).
// Measured with bench/perf.sh at speed 10 (2 rounds of 10 s, medians, in turns with xref at the
// same scale): the game's CPU 1.16 to 1.39 times xref's on every screen (96 dpi, scales 1.5 and
// 2, 144 dpi, depths 16 and 30), the X server's 0.78 to 0.88 times.

#include <QImage>
#include <QObject>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <xcb/xcb.h>

#include "presenter.h"

struct xcb_connection_t;

namespace ziruded {

class X11Blit final : public Presenter {
public:
    // For the X window WINDOW and TILE: null unless the game runs on X11 and the tile's bytes
    // are pixels of that window as they are (a true-colour visual of depth 15, 16, 24 or 30
    // whose masks are the image format's, in the byte order of this machine), and the X server
    // made the copy's pixmap, graphics context and area.
    static std::unique_ptr<X11Blit> create(xcb_window_t window, const QImage& tile);
    ~X11Blit() override;

    const char* name() const override { return "the X11 copy"; }
    // White over the pixels the move changes and the tile copied at its place; Qt paints the
    // moves under a control and those that touch pixels shared with a neighbour.
    Outcome show(const Move& move) override;

    xcb_pixmap_t tile() const { return tile_; }

    // Whether the X server refused one of this copy's own requests since creation: the window
    // may be showing anything there, and the next draw would fare no better.
    bool failed() const { return failed_; }

private:
    X11Blit(xcb_connection_t* connection, xcb_window_t window);
    // In device pixels of the window: fills WHITES with white, then copies SOURCE of the tile
    // to TARGET, and sends both at once.
    void draw(std::span<const QRect> whites, const QRect& source, QPoint target);
    // Notes the server's errors: they come back as events, after the requests that caused them.
    void noteError(const xcb_generic_event_t& event);
    void sent(std::uint32_t sequence);
    bool ownRequest(std::uint32_t sequence) const;

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_pixmap_t tile_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    // The last requests sent, by sequence number: an error comes back within a few draws.
    std::array<std::uint32_t, 64> sent_{};
    std::size_t nextSent_ = 0;
    bool failed_ = false;
    QObject watch_;           // the watch on the server's events goes with it
};

}  // namespace ziruded
