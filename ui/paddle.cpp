#include "paddle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

namespace ziruded {

Paddle::Paddle(QWidget* parent, const QRect& geometry, QColor face) : Panel(parent, geometry, face) {
    setMouseTracking(true);  // moves without a button held are part of the game
}

void Paddle::beginMoveDrag() {
    drag_ = Drag{pos(), clampToParent(pressPointer_), pressButton_};
    // Escape, wherever the keyboard focus is in the paddle's window: its key events pass through
    // the window first. Not a keyboard grab: KWin then takes the window for inactive and no
    // longer activates it on request.
    if (QWindow* handle = window()->windowHandle()) handle->installEventFilter(this);
}

void Paddle::endDrag() {
    drag_.reset();
    if (QWindow* handle = window()->windowHandle()) handle->removeEventFilter(this);
}

bool Paddle::eventFilter(QObject* watched, QEvent* event) {
    if (drag_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit dragMovedTo(drag_->startTopLeft);
        endDrag();
        return true;
    }
    return Panel::eventFilter(watched, event);
}

QPoint Paddle::clampToParent(QPoint global) const {
    const QWidget* area = parentWidget();
    const QRect bounds(area->mapToGlobal(QPoint(0, 0)), area->size());
    return {std::clamp(global.x(), bounds.left(), bounds.right()),
            std::clamp(global.y(), bounds.top(), bounds.bottom())};
}

void Paddle::mousePressEvent(QMouseEvent* event) {
    if (drag_) return;  // other buttons during a drag
    pressPointer_ = event->globalPosition().toPoint();
    pressButton_ = event->button();
    clickArmed_ = event->button() == Qt::LeftButton;
    emit pressed();
}

void Paddle::mouseMoveEvent(QMouseEvent* event) {
    if (drag_) {
        emit dragMovedTo(drag_->startTopLeft + clampToParent(event->globalPosition().toPoint()) - drag_->startPointer);
        return;
    }
    if (rect().contains(event->position().toPoint())) emit mouseMoved();
}

void Paddle::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_) {
        if (event->button() == drag_->button) {
            clickArmed_ = false;  // the drag takes the release
            endDrag();
        }
        return;
    }
    const bool click = clickArmed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    clickArmed_ = false;
    if (click) emit clicked();
}

}  // namespace ziruded
