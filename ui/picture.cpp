#include "picture.h"

#include <QAccessible>
#include <QBackingStore>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <QWindow>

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

const QPixmap& Picture::pixmapForScreen() {
    if ((devicePixelRatioF() > 1.5) != (pixmap_.devicePixelRatio() > 1.5)) loadFor(devicePixelRatioF());
    return pixmap_;
}

void Picture::paint(QPainter& painter, const QRegion& region) {
    const QPixmap& pixmap = pixmapForScreen();
    for (const QRect& r : region) painter.fillRect(r, Qt::white);
    if (!region.intersects(place_)) return;
    painter.setClipRegion(region);
    painter.drawPixmap(place_.topLeft(), pixmap);
}

void Picture::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paint(p, event->region());
}

void Picture::moveTo(QPoint topLeft) {
    if (place_.topLeft() == topLeft) return;
    const QRect changed = (place_ | QRect(topLeft, place_.size())) & rect();
    place_.moveTopLeft(topLeft);
    if (!drawMoveOnX11(changed)) repaint(changed);  // Qt paints the controls above it too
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

}  // namespace

bool Picture::controlAbove(const QRect& r) const {
    const QRect inParent = r.translated(pos());
    const QObjectList& siblings = parentWidget()->children();  // in stacking order, bottom first
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        if (!siblings[i]->isWidgetType()) continue;
        const auto* control = static_cast<const QWidget*>(siblings[i]);
        if (control->isVisible() && control->geometry().intersects(inParent)) return true;
    }
    return false;
}

bool Picture::x11BlitReady() {
    QWidget* window = this->window();
    const QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return false;
    if (x11_) {
        if (!x11_->failed()) return x11_->isFor(window->winId());
        x11_.reset();  // for good: the backing store draws from now on, and shows all again
        imageLags_ = false;
        update();
        return false;
    }
    if (x11TriedFor_ == window->winId()) return false;  // this window cannot
    x11TriedFor_ = window->winId();
    if (devicePixelRatioF() != 1.0) return false;  // device pixels are not the widget's
    QImage tile(place_.size(), QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter(&tile).drawPixmap(0, 0, pixmapForScreen());
    x11_ = X11Blit::create(window, tile);
    return x11_ != nullptr;
}

bool Picture::drawMoveOnX11(const QRect& changed) {
    // A control over the move (the paddle mid-drag): Qt paints it, the control on top.
    if (!x11BlitReady() || controlAbove(changed)) return false;
    const QPoint offset = mapTo(window(), QPoint());
    const QRect shown = place_ & rect();
    Bands whites = around(changed, shown);
    for (QRect& white : whites) white.translate(offset);
    x11_->draw(whites, shown.translated(-place_.topLeft()), shown.topLeft() + offset);
    imageLags_ = true;
    return true;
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
