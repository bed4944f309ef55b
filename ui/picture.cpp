#include "picture.h"

#include <QAccessible>
#include <QBackingStore>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>


namespace ziruded {

namespace {

// The format of WINDOW's pixels in Qt's image of it without the alpha channel, so that a tile
// goes there as it is; plain opaque 32-bit pixels where that image is not there yet.
QImage::Format windowPixelFormat(const QWidget* window) {
    QBackingStore* store = window->backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return QImage::Format_RGB32;
    switch (const QImage::Format format = static_cast<const QImage*>(device)->format()) {
    case QImage::Format_A2RGB30_Premultiplied: return QImage::Format_RGB30;
    case QImage::Format_A2BGR30_Premultiplied: return QImage::Format_BGR30;
    default:
        return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? QImage::Format_RGB32 : format;
    }
}

// Logical pixels to device ones: R in device pixels at RATIO, ORIGIN being the logical (0, 0).
QRectF toDevice(QPointF origin, const QRect& r, qreal ratio) {
    return {origin + QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio};
}

// The device pixels a rectangle of logical pixels touches.
QRect touchedPixels(QPointF origin, const QRect& r, qreal ratio) { return toDevice(origin, r, ratio).toAlignedRect(); }

// The device pixels wholly inside a rectangle of logical pixels.
QRect whollyInside(QPointF origin, const QRect& r, qreal ratio) {
    const QRectF device = toDevice(origin, r, ratio);
    return {QPoint(qCeil(device.left()), qCeil(device.top())),
            QPoint(qFloor(device.right()) - 1, qFloor(device.bottom()) - 1)};
}

// The widgets stacked above WIDGET among its siblings, bottom first.
QWidgetList widgetsAbove(const QWidget& widget) {
    QWidgetList above;
    const QObjectList& siblings = widget.parentWidget()->children();  // in stacking order, bottom first
    for (qsizetype i = siblings.indexOf(&widget) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isWidgetType()) above.append(static_cast<QWidget*>(siblings[i]));
    return above;
}

}  // namespace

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
    parent->installEventFilter(this);  // for the controls made after it, above it
}

bool Picture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == parent()) {
        if (type == QEvent::ChildAdded) static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->geometry().intersects(geometry())) {
        // A control came over the play area: the output is told, as of a move, before Qt paints it.
        handedToOutput(place_.topLeft());
    }
    return QWidget::eventFilter(watched, event);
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
    const QPointF corner = origin + QPointF(topLeft) * tileRatio_;
    return {QPoint(qRound(corner.x()), qRound(corner.y())), tile_.size()};
}

Move Picture::moveFrom(QPoint from) {
    Move move;
    move.tile = tile();
    move.ratio = tileRatio_;
    move.origin = QPointF(mapTo(window(), QPoint())) * move.ratio;
    move.was = tileAt(move.origin, from);
    move.now = tileAt(move.origin, place_.topLeft());
    move.area = touchedPixels(move.origin, rect(), move.ratio);
    move.inside = whollyInside(move.origin, rect(), move.ratio);
    for (const QWidget* control : widgetsAbove(*this))
        if (control->isVisible())
            move.covered.append(touchedPixels(move.origin, control->geometry().translated(-pos()), move.ratio));
    return move;
}

bool Picture::handedToOutput(QPoint from) {
    // Unexposed, the window may have no image to take the pixel format from (Qt 6.4 on Wayland).
    const QWindow* handle = window()->windowHandle();
    return handle && handle->isExposed() && output_.show(moveFrom(from));
}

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
    if (!handedToOutput(before.topLeft())) {
        // A pixel more around at a fractional ratio: the tile may reach past the place's device edges.
        const int margin = devicePixelRatioF() == std::floor(devicePixelRatioF()) ? 0 : 1;
        repaint((before | place_).adjusted(-margin, -margin, margin, margin) & rect());  // the controls above it too
    }
    if (QAccessible::isActive()) {  // as a moved widget would tell screen readers
        QAccessibleEvent moved(this, QAccessible::LocationChanged);
        QAccessible::updateAccessibility(&moved);
    }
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
