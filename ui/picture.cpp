#include "picture.h"

#include <QAccessible>
#include <QBackingStore>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <QWindow>
#include <QtMath>
#include <cmath>
#include <utility>

#include "waylandblit.h"
#include "x11blit.h"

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

Picture::~Picture() = default;

void Picture::loadFor(qreal ratio) {
    const bool sharp = ratio > 1.5;
    QString file = file_;
    if (sharp) file.insert(file.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    pixmap_ = readBuiltInImage(file, "BMP");
    pixmap_.setDevicePixelRatio(sharp ? 2 : 1);
}

namespace {

// The format of WINDOW's pixels in Qt's image of it without the alpha channel, so that the tile
// goes there as it is; plain opaque 32-bit pixels where that image is not there yet.
QImage::Format tileFormat(const QWidget* window) {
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

}  // namespace

const QImage& Picture::tileForScreen() {
    const qreal ratio = devicePixelRatioF();
    const QImage::Format format = tileFormat(window());
    if (!tile_.isNull() && tileRatio_ == ratio && tile_.format() == format) return tile_;
    if ((ratio > 1.5) != (pixmap_.devicePixelRatio() > 1.5)) loadFor(ratio);
    QImage tile(qCeil(place_.width() * ratio), qCeil(place_.height() * ratio), format);
    tile.fill(Qt::white);
    tile.setDevicePixelRatio(ratio);
    QPainter(&tile).drawPixmap(0, 0, pixmap_);
    tile.setDevicePixelRatio(1);
    tile_ = std::move(tile);
    tileRatio_ = ratio;
    x11_.reset();  // its tile is the old one
    x11TriedFor_ = 0;
    return tile_;
}

QRect Picture::tileAt(QPointF origin, QPoint topLeft) const {
    const QPointF corner = origin + QPointF(topLeft) * tileRatio_;
    return {QPoint(qRound(corner.x()), qRound(corner.y())), tile_.size()};
}

QPointF Picture::originInWindow() const { return QPointF(mapTo(window(), QPoint())) * devicePixelRatioF(); }

void Picture::paint(QPainter& painter, const QRegion& region) {
    const QImage& tile = tileForScreen();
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
    if (!drawMoveOnX11(before.topLeft()) && !drawMoveOnWayland(changed))
        repaint(changed);  // Qt paints the controls above it too
    if (QAccessible::isActive()) {  // as a moved widget would tell screen readers
        QAccessibleEvent moved(this, QAccessible::LocationChanged);
        QAccessible::updateAccessibility(&moved);
    }
}

namespace {

using Bands = QVarLengthArray<QRect, 4>;

// `whole` less `hole`, a rectangle inside it or empty: up to four bands around the hole, in
// the order a region keeps its rectangles (top to bottom, then left to right).
Bands around(const QRect& whole, const QRect& hole) {
    if (hole.isEmpty()) return {whole};
    Bands bands;
    const auto add = [&bands](const QRect& r) {
        if (!r.isEmpty()) bands.append(r);
    };
    add({whole.left(), whole.top(), whole.width(), hole.top() - whole.top()});
    add({whole.left(), hole.top(), hole.left() - whole.left(), hole.height()});
    add({hole.right() + 1, hole.top(), whole.right() - hole.right(), hole.height()});
    add({whole.left(), hole.bottom() + 1, whole.width(), whole.bottom() - hole.bottom()});
    return bands;
}

// The device pixels a rectangle of logical pixels at ORIGIN touches, at RATIO.
QRect touched(QPointF origin, const QRect& r, qreal ratio) {
    return QRectF(origin + QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
}

// The device pixels wholly inside a rectangle of logical pixels at ORIGIN, at RATIO.
QRect wholly(QPointF origin, const QRect& r, qreal ratio) {
    const QPointF from = origin + QPointF(r.topLeft()) * ratio;
    const QPointF to = from + QPointF(r.width(), r.height()) * ratio;
    return {QPoint(qCeil(from.x()), qCeil(from.y())), QPoint(qFloor(to.x()) - 1, qFloor(to.y()) - 1)};
}

}  // namespace

bool Picture::controlAbove(const QRect& device, QPointF origin) const {
    const QObjectList& siblings = parentWidget()->children();  // in stacking order, bottom first
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        if (!siblings[i]->isWidgetType()) continue;
        const auto* control = static_cast<const QWidget*>(siblings[i]);
        if (!control->isVisible()) continue;
        if (touched(origin, control->geometry().translated(-pos()), tileRatio_).intersects(device)) return true;
    }
    return false;
}

bool Picture::x11BlitReady() {
    QWidget* window = this->window();
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return false;
    if (!x11_ && x11TriedFor_ == window->winId()) return false;  // this window cannot, at this ratio
    // The tile again only for another pixel ratio: its format is checked as Qt paints.
    if (x11_ && tileRatio_ == devicePixelRatioF() && !x11_->failed()) return x11_->isFor(window->winId());
    const QImage& tile = tileForScreen();
    if (x11_) {
        if (!x11_->failed()) return x11_->isFor(window->winId());
        x11_.reset();  // for good: the backing store draws from now on, and shows all again
        imageLags_ = false;
        update();
        return false;
    }
    if (x11TriedFor_ == window->winId()) return false;  // this window cannot
    x11TriedFor_ = window->winId();
    x11_ = X11Blit::create(window, tile);
    return x11_ != nullptr;
}

bool Picture::drawMoveOnX11(QPoint from) {
    if (!x11BlitReady()) return false;
    const QPointF origin = originInWindow();
    const QRect was = tileAt(origin, from), now = tileAt(origin, place_.topLeft());
    const QRect inside = wholly(origin, rect(), tileRatio_);
    const QRect changed = (was | now) & touched(origin, rect(), tileRatio_);
    // Qt decides the pixels the widget shares with its neighbours at a fractional ratio; under a
    // control (the paddle mid-drag) Qt paints it, the control on top.
    if (!inside.contains(changed) || controlAbove(changed, origin)) return false;
    const QRect shown = now & inside;
    const Bands whites = around(changed, shown);
    x11_->draw(whites, shown.translated(-now.topLeft()), shown.topLeft());
    imageLags_ = true;
    return true;
}

bool Picture::waylandReady() {
    const QWindow* handle = window()->windowHandle();
    if (!handle || !handle->isExposed()) return false;
    if (wayland_ && wayland_->isFor(this)) return true;
    if (wayland_) {  // the window's surface or the play area's place changed under it
        leaveWayland();
        wayland_.reset();
        waylandTried_ = false;
        return false;
    }
    if (waylandTried_) return false;  // this window cannot
    waylandTried_ = true;
    wayland_ = WaylandBlit::create(
        this, [this] { QMetaObject::invokeMethod(this, &Picture::drawWaylandFrame, Qt::QueuedConnection); });
    if (!wayland_) return false;
    const QObjectList& siblings = parentWidget()->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isWidgetType()) siblings[i]->installEventFilter(this);
    return true;
}

bool Picture::drawMoveOnWayland(const QRect& changed) {
    // Between frames a move is only noted: nothing can have come over the play area meanwhile
    // (the filter takes the sub-surface away first), and the next frame checks the rest.
    if (wayland_ && wayland_->shown() && wayland_->framePending()) {
        wayland_->note(changed);
        return true;
    }
    if (!waylandReady()) return false;
    tileForScreen();
    const QPointF origin = originInWindow();
    if (controlAbove(touched(origin, rect(), tileRatio_), origin)) {
        leaveWayland();
        return false;
    }
    const bool wasShown = wayland_->shown();
    wayland_->note(changed);
    if (!drawOnWayland()) {
        leaveWayland();
        return false;
    }
    // A sub-surface made or shown again appears with the window's next commit: Qt's paint of the
    // same move brings it.
    return wasShown;
}

void Picture::drawWaylandFrame() {
    if (!wayland_ || !wayland_->shown() || wayland_->framePending()) return;
    if (!waylandReady() || !drawOnWayland()) leaveWayland();
}

bool Picture::drawOnWayland() {
    const QImage& tile = tileForScreen();
    return wayland_->draw(tile, tileAt(QPointF(0, 0), place_.topLeft()).topLeft());
}

void Picture::leaveWayland() {
    if (!wayland_ || !wayland_->shown()) return;
    repaint();
    wayland_->hide();
}

bool Picture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (wayland_ && wayland_->shown() && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
        static_cast<QWidget*>(watched)->geometry().intersects(geometry()))
        leaveWayland();
    return false;
}

void Picture::hideEvent(QHideEvent*) {
    wayland_.reset();  // Qt makes the window a new surface when it shows again
    waylandTried_ = false;
}

void Picture::refreshBackingStore() {
    if (!imageLags_) return;
    QWidget* window = this->window();
    QBackingStore* store = window->backingStore();
    if (!store || !store->paintDevice() || store->size() != window->size()) return;
    const QPoint offset = mapTo(window, QPoint());
    // Marked as painted, the area goes from the image to Qt's own copy of the window on the
    // server before Qt shows any of it from there.
    store->beginPaint(QRegion(rect().translated(offset)));
    {
        QPainter p(store->paintDevice());
        p.translate(offset);
        paint(p, QRegion(rect()));
    }
    store->endPaint();
    imageLags_ = false;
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
