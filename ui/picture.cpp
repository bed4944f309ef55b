#include "picture.h"

#include <QBackingStore>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <QWindow>

namespace ziruded {

QPixmap readBuiltInImage(const QString& file, const char* format) {
    QImageReader reader(file, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

Picture::Picture(QWidget* parent, const QRect& area, const QRect& place, const QString& file)
    : QWidget(parent), file_(file), place_(place) {
    setGeometry(area);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paints every pixel: nothing behind needs repainting
    loadFor(devicePixelRatioF());
}

void Picture::loadFor(qreal ratio) {
    const bool sharp = ratio > 1.5;
    QString file = file_;
    if (sharp) file.insert(file.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    pixmap_ = readBuiltInImage(file, "BMP");
    pixmap_.setDevicePixelRatio(sharp ? 2 : 1);
}

void Picture::paint(QPainter& painter, const QRegion& region) {
    // The window may have moved to a screen of another pixel ratio since the last paint.
    if ((devicePixelRatioF() > 1.5) != (pixmap_.devicePixelRatio() > 1.5)) loadFor(devicePixelRatioF());
    painter.setClipRegion(region);
    for (const QRect& r : region) painter.fillRect(r, Qt::white);
    if (region.intersects(place_)) painter.drawPixmap(place_.topLeft(), pixmap_);
}

void Picture::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paint(p, event->region());
}

void Picture::moveTo(QPoint topLeft) {
    if (place_.topLeft() == topLeft) return;
    const QRect from = place_;
    place_.moveTopLeft(topLeft);
    if (!paintMove(from)) update(QRegion(from) | place_);  // Qt paints it when the window can show it
}

namespace {

// `whole` less `hole`, a rectangle inside it: up to four bands around the hole.
QVarLengthArray<QRect, 4> around(const QRect& whole, const QRect& hole) {
    QVarLengthArray<QRect, 4> bands;
    const auto add = [&bands](const QRect& r) {
        if (!r.isEmpty()) bands.append(r);
    };
    add({whole.left(), whole.top(), whole.width(), hole.top() - whole.top()});
    add({whole.left(), hole.bottom() + 1, whole.width(), whole.bottom() - hole.bottom()});
    add({whole.left(), hole.top(), hole.left() - whole.left(), hole.height()});
    add({hole.right() + 1, hole.top(), whole.right() - hole.right(), hole.height()});
    return bands;
}

}  // namespace

bool Picture::paintMove(const QRect& from) {
    QWidget* window = this->window();
    QBackingStore* store = window->backingStore();
    QWindow* handle = window->windowHandle();
    if (!store || !handle || !handle->isExposed() || store->size() != window->size()) return false;

    // Plain rectangles, not regions: this runs on every tick. Everything in the play area
    // around the picture is white, so repainting the two places' bounding box is exact.
    const QRect area = rect();
    const QPoint offset = mapTo(window, QPoint());  // widget to backing store
    const QPoint step = place_.topLeft() - from.topLeft();
    const QRect changed = (from | place_) & area;

    // The picture's pixels that stay in the area are copied (on an X server, without
    // sending them again); only the rest is drawn.
    QRect copied = from & area & area.translated(-step);
    if (copied.isEmpty() || !store->scroll(QRegion(copied.translated(offset)), step.x(), step.y())) copied = {};
    copied.translate(step);

    const QVarLengthArray<QRect, 4> bands = copied.isEmpty() ? QVarLengthArray<QRect, 4>{changed} : around(changed, copied);
    QRegion toDraw;
    for (const QRect& band : bands) toDraw |= band.translated(offset);
    if (!toDraw.isEmpty()) {
        store->beginPaint(toDraw);
        {
            QPainter p(store->paintDevice());
            for (const QRect& band : bands) p.fillRect(band.translated(offset), Qt::white);
            const QRect uncovered = place_ & changed;
            if (!copied.contains(uncovered)) {
                p.setClipRegion(toDraw);
                p.drawPixmap(place_.topLeft() + offset, pixmap_);
            }
        }
        store->endPaint();
    }
    store->flush(QRegion(changed.translated(offset)), handle);
    return true;
}

void Picture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = place_.contains(event->position().toPoint());
}

void Picture::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a real double click is no click; one paired with a press
    // on a panel, a memo or the scroll bar is an ordinary press.
    if (event->button() == Qt::LeftButton)
        pressed_ = !pairedWithPlayArea_ && place_.contains(event->position().toPoint());
}

void Picture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Where the picture is now: it may have moved since the press.
    if (place_.contains(event->position().toPoint())) emit clicked();
}

}  // namespace ziruded
