#include "picture.h"

#include <QAccessible>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>


namespace ziruded {

QPixmap readBuiltInImage(const QString& file, const char* format) {
    QImageReader reader(file, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

Picture::Picture(QWidget* parent, const QRect& area, const QRect& place, const QString& file)
    : QWidget(parent), file_(file), output_(*this), place_(place) {
    setGeometry(area);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paints every pixel: nothing behind needs repainting
    loadFor(devicePixelRatioF());
}

Picture::~Picture() = default;

void Picture::loadFor(qreal ratio) {
    const bool sharp = ratio > 1.5;
    QString file = file_;
    if (sharp) file.insert(file.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    pixmap_ = readBuiltInImage(file, "BMP");
    pixmap_.setDevicePixelRatio(sharp ? 2 : 1);
}

const QImage& Picture::tile() {
    const qreal ratio = devicePixelRatioF();
    const QImage::Format format = windowPixelFormat(window());
    if (!tile_.isNull() && tileRatio_ == ratio && tile_.format() == format) return tile_;
    if ((ratio > 1.5) != (pixmap_.devicePixelRatio() > 1.5)) loadFor(ratio);
    QImage tile(qCeil(place_.width() * ratio), qCeil(place_.height() * ratio), format);
    tile.fill(Qt::white);
    tile.setDevicePixelRatio(ratio);
    QPainter(&tile).drawPixmap(0, 0, pixmap_);
    tile.setDevicePixelRatio(1);
    tile_ = std::move(tile);
    tileRatio_ = ratio;
    return tile_;
}

QRect Picture::tileAt(QPointF origin, QPoint topLeft) const {
    const QPointF corner = toDevice(origin, topLeft, tileRatio_);
    return {QPoint(qRound(corner.x()), qRound(corner.y())), tile_.size()};
}

QPointF Picture::originInWindow() const { return QPointF(mapTo(window(), QPoint())) * devicePixelRatioF(); }

void Picture::paint(QPainter& painter, const QRegion& region) {
    const QImage& tile = this->tile();
    for (const QRect& r : region) painter.fillRect(r, Qt::white);
    if (!region.intersects(place_.adjusted(-1, -1, 1, 1))) return;
    painter.setClipRegion(region);
    // The tile at its device pixel, as the X11 copy puts it: no scaling on the way.
    const QTransform toDevice = painter.deviceTransform();
    const QRect at = tileAt(toDevice.map(QPointF(0, 0)), place_.topLeft());
    painter.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * toDevice.inverted() *
                              painter.worldTransform());
    painter.drawImage(0, 0, tile);
}

void Picture::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paint(p, event->region());
}

void Picture::moveTo(QPoint topLeft) {
    if (place_.topLeft() == topLeft) return;
    const QRect before = place_;
    place_.moveTopLeft(topLeft);
    // A pixel more around at a fractional ratio: the tile may reach past the place's device edges.
    const int margin = devicePixelRatioF() == std::floor(devicePixelRatioF()) ? 0 : 1;
    const QRect changed = (before | place_).adjusted(-margin, -margin, margin, margin) & rect();
    if (!output_.show(before.topLeft(), changed)) repaint(changed);  // Qt paints the controls above it too
    if (QAccessible::isActive()) {  // as a moved widget would tell screen readers
        QAccessibleEvent moved(this, QAccessible::LocationChanged);
        QAccessible::updateAccessibility(&moved);
    }
}

bool Picture::controlAbove(const QRect& device, QPointF origin) const {
    const QWidgetList above = widgetsAbove(*this);
    return std::any_of(above.cbegin(), above.cend(), [&](const QWidget* control) {
        return control->isVisible() &&
               touchedPixels(origin, control->geometry().translated(-pos()), tileRatio_).intersects(device);
    });
}

void Picture::beforeExposure() { output_.beforeExposure(); }

void Picture::paintAll(QPainter& painter) { paint(painter, QRegion(rect())); }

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
