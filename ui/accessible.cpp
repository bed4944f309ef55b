#include "accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ziruded {

namespace {

QAccessibleInterface* gameControl(const QString& className, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("ziruded::Picture")) return new QAccessibleWidget(widget, QAccessible::Graphic);
    // A plain top-level widget would otherwise be announced as a mere filler.
    if (className == QLatin1String("ziruded::Tpourlaide")) return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void installAccessibleRoles() { QAccessible::installFactory(gameControl); }

}  // namespace ziruded
