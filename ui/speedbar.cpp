/*
 * Sets up a one-step scroll bar and gives it its own key map: each key it knows becomes a slider
 * action, and the bar's valueChanged signal carries the result to whoever listens.
 */
#include "speedbar.h"

#include <QKeyEvent>

namespace ziruded {

SpeedBar::SpeedBar(QWidget* parent, const QRect& geometry, int minimum, int maximum)
    : QScrollBar(Qt::Horizontal, parent) {
    setGeometry(geometry);
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);  // its menu offers nothing the game needs
}

void SpeedBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        // Keys without a game meaning go to Qt's bar, which accepts or ignores them itself, hence
        // the return before accept().
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace ziruded
