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
class Picture : public QWidget, public PlayArea {
    Q_OBJECT
public:
    // `area` is the widget's geometry, `place` the picture's rectangle in it. `file` is a
    // resource path; a file of the same name with "@2x" before the suffix serves screens of
    // two or more device pixels per pixel.
    Picture(QWidget* parent, const QRect& area, const QRect& place, const QString& file);
    ~Picture() override;

    QRect place() const override { return place_; }

    // Moves the picture and puts the move on screen: through the window's presenter where one
    // serves (on Wayland with the compositor's next frame), otherwise, or with a control over the
    // move, Qt repaints the pixels that change.
    void moveTo(QPoint topLeft);

    // Call before Qt shows the window from its image (an expose), after any move the expose brings.
    void beforeExposure();

    // The presenter in use, if any.
    const Presenter* presenter() const { return output_.presenter(); }

    // For the presenters (PlayArea).
    QWidget& widget() override { return *this; }
    const QImage& tile() override;
    qreal tileRatio() const override { return tileRatio_; }
    QRect tileAt(QPointF origin, QPoint topLeft) const override;
    QPointF originInWindow() const override;
    bool controlAbove(const QRect& device, QPointF origin) const override;
    void paintAll(QPainter& painter) override;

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

private:
    void loadFor(qreal ratio);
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
