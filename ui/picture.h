#pragma once

#include <QPixmap>
#include <QWidget>

#include "output.h"

class QPainter;

namespace ziruded {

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

    QRect place() const { return place_; }

    // Moves the picture and hands the move to the window's output (a presenter where one serves,
    // on Wayland with the compositor's next frame); where it declines, Qt repaints the pixels
    // that change.
    void moveTo(QPoint topLeft);

    // Qt pairs double clicks across a whole window; the game counts a double click only
    // when its first press was on the play area itself. Set before each press arrives.
    void setPairedWithPlayArea(bool paired) { pairedWithPlayArea_ = paired; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadFor(qreal ratio);
    // The place drawn in device pixels in the format of the window's pixels, for the pixel ratio
    // of the screen the widget is on now: one tile for every path.
    const QImage& tile();
    // The tile's device pixels for the place at TOPLEFT, ORIGIN being the widget's top-left
    // corner in device pixels.
    QRect tileAt(QPointF origin, QPoint topLeft) const;
    // The move from FROM to where the picture is now, in device pixels of the window.
    Move moveFrom(QPoint from);
    // Whether the output put that move on screen: false where Qt is to paint it, the window unexposed.
    bool handedToOutput(QPoint from);
    // Paints `region` of the widget: white, and the tile where it is.
    void paint(QPainter& painter, const QRegion& region);

    QString file_;
    QPixmap pixmap_;
    QImage tile_;
    qreal tileRatio_ = 1;
    PlayAreaOutput output_;
    QRect place_;
    bool pressed_ = false;
    bool pairedWithPlayArea_ = false;
};

}  // namespace ziruded
