#include "picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace ziruded {

Picture::Picture(QWidget* parent, const QRect& geometry, const QPixmap& pixmap)
    : QWidget(parent), pixmap_(pixmap) {
    setGeometry(geometry);
}

void Picture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, pixmap_);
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
