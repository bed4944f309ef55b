#pragma once

#include <QProxyStyle>

namespace ziruded {

// Fusion, the same scroll bar and frames on every desktop, without the menu bar's
// extension arrow: the game's two items always fit, and reading the arrow's picture makes Qt
// load every image plugin at start-up.
class GameStyle : public QProxyStyle {
public:
    GameStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace ziruded
