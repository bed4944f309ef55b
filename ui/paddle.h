#pragma once

#include <optional>

#include "panel.h"

namespace ziruded {

// The paddle. A press of any button emits pressed(); the handler may then hand the paddle
// to a move drag, which follows the pointer (clamped to the parent's area) until that button
// is released, and swallows the drag's moves and release. Escape cancels the drag.
class Paddle : public Panel {
    Q_OBJECT
public:
    Paddle(QWidget* parent, const QRect& geometry, QColor face);

    void beginMoveDrag();
    bool dragging() const { return drag_.has_value(); }

signals:
    void pressed();
    void dragMovedTo(QPoint topLeft);  // parent coordinates
    void mouseMoved();                 // over the paddle, outside a drag
    void clicked();                    // left press and release inside, not taken by a drag

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Drag {
        QPoint startTopLeft;  // where the press found the paddle
        QPoint startPointer;  // global, clamped
        Qt::MouseButton button;
    };

    QPoint clampToParent(QPoint global) const;
    void endDrag();

    std::optional<Drag> drag_;
    QPoint pressPointer_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    bool clickArmed_ = false;
};

}  // namespace ziruded
