#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

namespace ziruded {

// Fusion, the same scroll bar and frames on every desktop, without the menu bar's
// extension arrow: the game's two items always fit, and reading the arrow's picture makes Qt
// load every image plugin at start-up. A horizontal scroll bar (the layout's speed bar) is drawn
// as Fusion drew it up to Qt 6.4, the same on every Qt: Qt 6.8's Fusion frames each arrow button
// and moves its arrow by a pixel, outlines the slider's foot and the track's inner edge whole.
class GameStyle : public QProxyStyle {
public:
    GameStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const;
};

}  // namespace ziruded
