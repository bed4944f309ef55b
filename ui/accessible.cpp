#include "accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

#include "picture.h"

namespace ziruded {

namespace {

// The picture's widget covers the whole play area: screen readers get the picture's own place.
class AccessiblePicture : public QAccessibleWidget {
public:
    explicit AccessiblePicture(Picture* picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}
    QRect rect() const override {
        const auto* picture = static_cast<const Picture*>(widget());
        const QRect place = picture->place();
        return {picture->mapToGlobal(place.topLeft()), place.size()};
    }
};

QAccessibleInterface* gameControl(const QString& className, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("ziruded::Picture")) return new AccessiblePicture(static_cast<Picture*>(widget));
    // A plain top-level widget would otherwise be announced as a mere filler.
    if (className == QLatin1String("ziruded::Tpourlaide")) return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void installAccessibleRoles() { QAccessible::installFactory(gameControl); }

}  // namespace ziruded
