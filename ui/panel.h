#pragma once

#include <QWidget>

namespace ziruded {

// A flat coloured panel with a 1-pixel raised bevel and no caption.
class Panel : public QWidget {
public:
    Panel(QWidget* parent, const QRect& geometry, QColor face);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor face_;
};

}  // namespace ziruded
