#include "style.h"

namespace ziruded {

GameStyle::GameStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

QIcon GameStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) return {};
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace ziruded
