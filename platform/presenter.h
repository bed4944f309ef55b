#pragma once
// A direct path to the screen for the play area's moves, past Qt's painting: the X11 copy
// (x11blit.h) or the Wayland sub-surface (waylandblit.h). Made for one native window, device
// pixel ratio and pixel format (one tile); made again when any of these changes. Qt paints
// wherever none serves, and whatever a presenter declines.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <cstddef>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace ziruded {

// What a presenter reads of the play area it puts on screen, and asks of it: the play area's
// widget. The tile and its places are in the window's device pixels.
class PlayArea {
public:
    // The widget itself; Qt paints it where no presenter serves.
    virtual QWidget& widget() = 0;
    // The picture's rectangle, in the widget's coordinates.
    virtual QRect place() const = 0;
    // The place drawn in device pixels in the format of the window's pixels, for the pixel ratio
    // of the screen the widget is on now: one tile for every path.
    virtual const QImage& tile() = 0;
    virtual qreal tileRatio() const = 0;
    // The tile's device pixels for the place at TOPLEFT, ORIGIN being the widget's top-left
    // corner in device pixels.
    virtual QRect tileAt(QPointF origin, QPoint topLeft) const = 0;
    // The widget's top-left corner in device pixels of its window.
    virtual QPointF originInWindow() const = 0;
    // Whether a control stacked above the picture touches DEVICE, device pixels of the window
    // in which the widget's top-left corner is at ORIGIN.
    virtual bool controlAbove(const QRect& device, QPointF origin) const = 0;
    // Paints the whole play area with PAINTER, as a paint event does.
    virtual void paintAll(QPainter& painter) = 0;

protected:
    ~PlayArea() = default;
};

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

// The presenter for AREA on its window's platform as it is now, or null where Qt paints; says
// which and why on the log. ZIRUDED_QT_PAINT=1 leaves all the painting to Qt.
std::unique_ptr<Presenter> makePresenter(PlayArea& area);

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

// The widgets stacked above WIDGET among its siblings, bottom first.
QList<QWidget*> widgetsAbove(const QWidget& widget);

// Says on the log why Qt paints the play area, PATH not being made; null, for the caller to return.
std::nullptr_t refused(const char* path, const char* why);

}  // namespace ziruded
