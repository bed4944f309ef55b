#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace ziruded {

// Reads an image of a format that Qt reads itself (BMP, PNG) without loading any image
// plugin: told the format only, Qt still loads every plugin to ask it about the format.
QPixmap readBuiltInImage(const QString& file, const char* format);

// The white play area and the moving picture on it, drawn unscaled at the top-left corner of
// its place, the rest of its place white. The widget covers the play area and does not move:
// moving the picture repaints just the pixels that change, without Qt's repaint of a moved widget.
// Emits clicked() for a left press and a release inside the picture.
class Picture : public QWidget {
    Q_OBJECT
public:
    // `area` is the widget's geometry, `place` the picture's rectangle in it. `file` is a
    // resource path; a file of the same name with "@2x" before the suffix serves screens of
    // two or more device pixels per pixel.
    Picture(QWidget* parent, const QRect& area, const QRect& place, const QString& file);

    // The picture's rectangle, in the widget's coordinates.
    QRect place() const { return place_; }

    // Moves the picture and puts the move on screen at once, through the window's backing
    // store: the pixels it keeps are copied, the ones it leaves turn white, the rest is drawn.
    void moveTo(QPoint topLeft);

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
    // Paints `region` of the widget: white, and the picture where it is.
    void paint(QPainter& painter, const QRegion& region);
    // Repaints what moving the picture from `from` changed, straight into the window's
    // backing store, and shows it; false when the window cannot show it now.
    bool paintMove(const QRect& from);

    QString file_;
    QPixmap pixmap_;
    QRect place_;
    bool pressed_ = false;
    bool pairedWithPlayArea_ = false;
};

}  // namespace ziruded
