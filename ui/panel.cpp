/*
 * Fills the part to repaint with the face colour, then draws the bevel over it along the widget's
 * outermost pixels.
 */
#include "panel.h"

#include <QPaintEvent>
#include <QPainter>

namespace ziruded {

Panel::Panel(QWidget* parent, const QRect& geometry, QColor face) : QWidget(parent), face_(face) {
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paints every pixel: nothing behind needs repainting
}

void Panel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), face_);
    const QRect r = rect();
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn last, so dark wins the two shared corners: on a 10 by 10 panel, (9, 0) and (0, 9).
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace ziruded
