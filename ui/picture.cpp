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
    const QRect from = place_;
    place_.moveTopLeft(topLeft);
    if (!paintMove(from)) update(QRegion(from) | place_);  // Qt paints it when the window can show it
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

// The backing store's image when it has one device pixel per pixel: then the game writes its
// few thousand pixels itself, without the set-up of a painter, which costs more than they do.
QImage* plainImage(QPaintDevice* device) {
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    return image->devicePixelRatio() == 1.0 ? image : nullptr;
}

void whiteOut(QImage& image, const Bands& bands) {
    const int bytesPerPixel = image.depth() / 8;
    for (const QRect& band : bands) {
        const QRect r = band & image.rect();
        if (r.isEmpty()) continue;
        uchar* first = image.scanLine(r.top()) + r.left() * bytesPerPixel;
        QImage(first, r.width(), r.height(), image.bytesPerLine(), image.format()).fill(Qt::white);
    }
}

}  // namespace

bool Picture::paintMove(const QRect& from) {
    QWidget* window = this->window();
    QBackingStore* store = window->backingStore();
    QWindow* handle = window->windowHandle();
    if (!store || !handle || !handle->isExposed() || store->size() != window->size()) return false;
    const QPoint offset = mapTo(window, QPoint());  // widget to backing store
    if (paintMoveOnX11(store, offset, from)) return true;
    catchUp();  // what follows starts from the image

    // Plain rectangles, not regions: this runs on every tick. Everything in the play area
    // around the picture is white, so repainting the two places' bounding box is exact.
    const QRect area = rect();
    const QPoint step = place_.topLeft() - from.topLeft();
    const QRect changed = (from | place_) & area;

    // The picture's pixels that stay in the area are copied (on an X server, without
    // sending them again); only the rest is drawn.
    const QRect kept = from & area & area.translated(-step);
    const bool scrolled = !kept.isEmpty() && store->scroll(QRegion(kept.translated(offset)), step.x(), step.y());
    const QRect copied = scrolled ? kept.translated(step) : QRect();

    Bands bands = around(changed, copied);
    for (QRect& band : bands) band.translate(offset);
    if (!bands.isEmpty()) {
        QRegion toDraw;
        toDraw.setRects(bands.constData(), int(bands.size()));
        store->beginPaint(toDraw);
        // Most ticks only white out the strips the picture leaves; it is drawn when some of
        // it was not copied (it comes out from under a panel, or the copy failed).
        const bool pictureCopied = copied.contains(place_ & changed);
        QImage* image = plainImage(store->paintDevice());
        if (pictureCopied && image) {
            whiteOut(*image, bands);
        } else {
            QPainter p(store->paintDevice());
            p.translate(offset);
            paint(p, toDraw.translated(-offset));
        }
        store->endPaint();
    }
    store->flush(QRegion(changed.translated(offset)), handle);
    return true;
}

bool Picture::paintMoveOnX11(QBackingStore* store, QPoint offset, const QRect& from) {
    const QImage* image = plainImage(store->paintDevice());
    if (!image) return false;  // device pixels are not the widget's
    const WId id = window()->winId();
    if (!x11_ || !x11_->isFor(id)) {
        if (x11TriedFor_ == id) return false;  // this window cannot
        x11TriedFor_ = id;
        QImage tile(place_.size(), image->format());
        tile.fill(Qt::white);
        QPainter(&tile).drawPixmap(0, 0, pixmapForScreen());
        x11_ = X11Blit::create(window(), tile);
        if (!x11_) return false;
        window()->windowHandle()->installEventFilter(this);  // for its exposes
    }

    const QRect area = rect();
    const QRect changed = (from | place_) & area;
    const QRect shown = place_ & area;
    Bands whites = around(changed, shown);
    for (QRect& white : whites) white.translate(offset);
    x11_->draw(whites, shown.translated(-place_.topLeft()), shown.topLeft() + offset);
    imageLags_ = true;
    return true;
}

void Picture::catchUp() {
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

bool Picture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == window()->windowHandle()) catchUp();
    return QWidget::eventFilter(watched, event);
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
