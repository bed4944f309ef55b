#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>

class QPainter;

namespace ziruded {

class WaylandBlit;
class X11Blit;

// Reads an image of a format that Qt reads itself (BMP, PNG) without loading any image
// plugin: told the format only, Qt still loads every plugin to ask it about the format.
QPixmap readBuiltInImage(const QString& file, const char* format);

// The white play area and the moving picture on it, drawn unscaled at the top-left corner of
// its place, the rest of its place white. On screen the place is a tile of whole device pixels,
// at the device pixel nearest to the place's corner: every path draws that same tile there.
// The widget covers the play area and does not move: moving the picture repaints just the
// pixels that change, without Qt's repaint of a moved widget.
// Emits clicked() for a left press and a release inside the picture.
class Picture : public QWidget {
    Q_OBJECT
public:
    // `area` is the widget's geometry, `place` the picture's rectangle in it. `file` is a
    // resource path; a file of the same name with "@2x" before the suffix serves screens of
    // two or more device pixels per pixel.
    Picture(QWidget* parent, const QRect& area, const QRect& place, const QString& file);
    ~Picture() override;

    // The picture's rectangle, in the widget's coordinates.
    QRect place() const { return place_; }

    // Moves the picture and puts the move on screen at once, above nothing that lies over it.
    // On X11 the picture is copied from the server's own copy of it and the pixels it leaves
    // are filled white, straight on the window; on Wayland the play area is a sub-surface of its
    // own; elsewhere, or with a control over the move, Qt repaints the pixels that change.
    void moveTo(QPoint topLeft);

    // Moves drawn straight on an X11 window are not in Qt's image of the window: call before
    // Qt shows the window from that image (an expose), after any move the expose brings.
    void refreshBackingStore();

    // The X11 copy in use, if any.
    const X11Blit* x11Copy() const { return x11_.get(); }
    // The Wayland sub-surface in use, if any.
    const WaylandBlit* waylandCopy() const { return wayland_.get(); }

    // Qt pairs double clicks across a whole window; the game counts a double click only
    // when its first press was on the play area itself. Set before each press arrives.
    void setPairedWithPlayArea(bool paired) { pairedWithPlayArea_ = paired; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A control moved or shown over the play area must not stay under the sub-surface.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadFor(qreal ratio);
    // The place drawn in device pixels in the format of the window's pixels, for the pixel
    // ratio of the screen the widget is on now.
    const QImage& tileForScreen();
    // The tile's device pixels for the place at TOPLEFT, ORIGIN being the widget's top-left
    // corner in device pixels.
    QRect tileAt(QPointF origin, QPoint topLeft) const;
    // The widget's top-left corner in device pixels of its window.
    QPointF originInWindow() const;
    // Paints `region` of the widget: white, and the tile where it is.
    void paint(QPainter& painter, const QRegion& region);
    // Whether a control stacked above the picture touches DEVICE, device pixels of the window
    // in which the widget's top-left corner is at ORIGIN.
    bool controlAbove(const QRect& device, QPointF origin) const;
    // The X11 drawing for this window, made at the first exposed move; false where it cannot
    // be exact, and for good once the X server refused one of its requests.
    bool x11BlitReady();
    // Draws the move from FROM to the place straight on the X11 window; false when it cannot.
    bool drawMoveOnX11(QPoint from);

    // The Wayland sub-surface for this window, made at the first exposed move; false where it
    // cannot be exact.
    bool waylandReady();
    // Puts the move's CHANGED pixels on screen through the sub-surface, now or with the next
    // frame; false when Qt is to paint.
    bool drawMoveOnWayland(const QRect& changed);
    // Gives the compositor the frame that waits, if the sub-surface still serves.
    void drawWaylandFrame();
    // The play area's next frame on the sub-surface; false when it cannot go there.
    bool drawOnWayland();
    // Hands the play area back to Qt's painting, with Qt's image of it brought up to date first.
    void leaveWayland();

    QString file_;
    QPixmap pixmap_;
    QImage tile_;
    qreal tileRatio_ = 1;
    std::unique_ptr<X11Blit> x11_;
    WId x11TriedFor_ = 0;
    std::unique_ptr<WaylandBlit> wayland_;
    bool waylandTried_ = false;
    bool imageLags_ = false;  // moves drawn straight on the window since Qt's image was painted
    QRect place_;
    bool pressed_ = false;
    bool pairedWithPlayArea_ = false;
};

}  // namespace ziruded
