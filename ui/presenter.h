#pragma once
// A direct path to the screen for the play area's moves, past Qt's painting: the X11 copy
// (x11blit.h) or the Wayland sub-surface (waylandblit.h). Made for one native window, device
// pixel ratio and pixel format (one tile); made again when any of these changes. Qt paints
// wherever none serves, and whatever a presenter declines.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <cstddef>
#include <memory>
#include <optional>

class QWidget;

namespace ziruded {

class Picture;

class Presenter {
public:
    // Why a presenter no longer serves; FOR_GOOD when another one would fare no better for this
    // window and tile.
    struct Unfit {
        const char* why;
        bool forGood = false;
    };

    virtual ~Presenter() = default;
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Its name in the log.
    virtual const char* name() const = 0;
    // Why it no longer serves the play area as it is now (its window, place and tile), or none.
    virtual std::optional<Unfit> unfit() const = 0;
    // Puts on screen the picture's move from FROM to where it is now, CHANGED being the logical
    // pixels of the play area that change; false when Qt is to paint the move.
    virtual bool show(QPoint from, const QRect& changed) = 0;
    // Qt paints the play area from now on, for WHY (said on the log when it changes anything),
    // until the next move this presenter shows.
    virtual void stepAside(const char* why) = 0;
    // Qt is about to show the window from its image of it (an expose).
    virtual void beforeExposure() {}
};

// The presenter for PICTURE on its window's platform as it is now, or null where Qt paints;
// says which and why on the log. ZIRUDED_QT_PAINT=1 leaves all the painting to Qt.
std::unique_ptr<Presenter> makePresenter(Picture& picture);

// The format of WINDOW's pixels in Qt's image of it without the alpha channel, so that a tile
// goes there as it is; plain opaque 32-bit pixels where that image is not there yet.
QImage::Format windowPixelFormat(const QWidget* window);

// Logical pixels to device ones: P, or R, in device pixels at RATIO, ORIGIN being the logical
// (0, 0) in device pixels.
QPointF toDevice(QPointF origin, QPoint p, qreal ratio);
QRectF toDevice(QPointF origin, const QRect& r, qreal ratio);
// The device pixels a rectangle of logical pixels at ORIGIN touches, at RATIO.
QRect touchedPixels(QPointF origin, const QRect& r, qreal ratio);
// The device pixels wholly inside a rectangle of logical pixels at ORIGIN, at RATIO.
QRect whollyInside(QPointF origin, const QRect& r, qreal ratio);

// Says on the log why Qt paints the play area, PATH not being made; null, for the caller to return.
std::nullptr_t refused(const char* path, const char* why);

}  // namespace ziruded
