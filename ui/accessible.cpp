#include "accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ziruded {

namespace {

QAccessibleInterface* gameControl(const QString& className, QObject* object) {
    if (className == QLatin1String("ziruded::Picture") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

}  // namespace

void installAccessibleRoles() { QAccessible::installFactory(gameControl); }

}  // namespace ziruded
