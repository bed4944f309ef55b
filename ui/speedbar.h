#pragma once

#include <QScrollBar>

namespace ziruded {

// A horizontal scroll bar whose keys go the game's way: Left, Up and Page Up lower the
// value by one step, Right, Down and Page Down raise it, Home and End go to the ends.
class SpeedBar : public QScrollBar {
public:
    SpeedBar(QWidget* parent, const QRect& geometry, int minimum, int maximum);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ziruded
