#include "presenter.h"

#include <QBackingStore>
#include <QWidget>
#include <QtMath>

#include "screenlog.h"
#include "waylandblit.h"
#include "windowing.h"
#include "x11blit.h"

namespace ziruded {

std::unique_ptr<Presenter> makePresenter(PlayArea& area) {
    if (qEnvironmentVariableIntValue("ZIRUDED_QT_PAINT") == 1) {
        qCInfo(screenLog, "Qt paints the play area: ZIRUDED_QT_PAINT=1");
        return nullptr;
    }
    std::unique_ptr<Presenter> presenter;
    switch (windowSystem()) {
    case WindowSystem::X11: presenter = X11Blit::create(area); break;
    case WindowSystem::Wayland: presenter = WaylandBlit::create(area); break;
    case WindowSystem::Other:
        qCInfo(screenLog, "Qt paints the play area: no direct path on this platform");
        return nullptr;
    }
    if (presenter) qCInfo(screenLog, "%s made for the play area", presenter->name());
    return presenter;
}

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

QPointF toDevice(QPointF origin, QPoint p, qreal ratio) { return origin + QPointF(p) * ratio; }

QRectF toDevice(QPointF origin, const QRect& r, qreal ratio) {
    return {toDevice(origin, r.topLeft(), ratio), QSizeF(r.size()) * ratio};
}

QRect touchedPixels(QPointF origin, const QRect& r, qreal ratio) { return toDevice(origin, r, ratio).toAlignedRect(); }

QRect whollyInside(QPointF origin, const QRect& r, qreal ratio) {
    const QRectF device = toDevice(origin, r, ratio);
    return {QPoint(qCeil(device.left()), qCeil(device.top())),
            QPoint(qFloor(device.right()) - 1, qFloor(device.bottom()) - 1)};
}

QList<QWidget*> widgetsAbove(const QWidget& widget) {
    QList<QWidget*> above;
    const QObjectList& siblings = widget.parentWidget()->children();  // in stacking order, bottom first
    for (qsizetype i = siblings.indexOf(&widget) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isWidgetType()) above.append(static_cast<QWidget*>(siblings[i]));
    return above;
}

std::nullptr_t refused(const char* path, const char* why) {
    qCInfo(screenLog, "Qt paints the play area, no %s: %s", path, why);
    return nullptr;
}

}  // namespace ziruded
