#include "picture.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace ziruded {

QPixmap readBuiltInImage(const QString& file, const char* format) {
    QImageReader reader(file, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

Picture::Picture(QWidget* parent, const QRect& geometry, const QString& file) : QWidget(parent), file_(file) {
    setGeometry(geometry);
    // Painting its whole rectangle lets Qt move it by copying pixels instead of repainting
    // the window behind it on every tick.
    setAttribute(Qt::WA_OpaquePaintEvent);
    loadFor(devicePixelRatioF());
}

void Picture::loadFor(qreal ratio) {
    const bool sharp = ratio > 1.5;
    QString file = file_;
    if (sharp) file.insert(file.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    pixmap_ = readBuiltInImage(file, "BMP");
    pixmap_.setDevicePixelRatio(sharp ? 2 : 1);
}

void Picture::paintEvent(QPaintEvent*) {
    // The window may have moved to a screen of another pixel ratio since the last paint.
    if ((devicePixelRatioF() > 1.5) != (pixmap_.devicePixelRatio() > 1.5)) loadFor(devicePixelRatioF());
    QPainter p(this);
    p.drawPixmap(0, 0, pixmap_);
    // The strips right of and below the picture show the white play area.
    const QSize drawn = pixmap_.deviceIndependentSize().toSize();
    p.fillRect(drawn.width(), 0, width() - drawn.width(), height(), Qt::white);
    p.fillRect(0, drawn.height(), drawn.width(), height() - drawn.height(), Qt::white);
}

void Picture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void Picture::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a real double click is no click; one paired with a press
    // on a panel, a memo or the scroll bar is an ordinary press.
    if (event->button() == Qt::LeftButton) pressed_ = !pairedWithPlayArea_;
}

void Picture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Where the picture is now: it may have moved since the press.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace ziruded
