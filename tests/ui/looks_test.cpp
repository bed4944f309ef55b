// The light palette the game takes whatever the desktop's scheme (ui/looks.h): every colour of
// every group set, so that no desktop scheme fills one in, and each the colour the game showed
// before it had one, Qt's Fusion style on a desktop without a scheme (this test runs with no
// platform theme).
#include <QMetaEnum>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>

#include "looks.h"

using namespace ziruded;

class LooksTest : public QObject {
    Q_OBJECT

private slots:
    void lightPalette_data();
    void lightPalette();
    void systemColoursTheLayoutNames();
};

void LooksTest::lightPalette_data() {
    QTest::addColumn<QPalette::ColorGroup>("group");
    QTest::addColumn<QPalette::ColorRole>("role");
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            QTest::addRow("%s %s", groups.valueToKey(group), roles.valueToKey(role))
                << group << static_cast<QPalette::ColorRole>(role);
}

void LooksTest::lightPalette() {
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, role);
    const QPalette light = looks::lightPalette();
    QVERIFY(light.isBrushSet(group, role));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(light.color(group, role).rgba(), fusion->standardPalette().color(group, role).rgba());
}

void LooksTest::systemColoursTheLayoutNames() {
    const QPalette light = looks::lightPalette();
    QCOMPARE(light.color(QPalette::Base), QColor(255, 255, 255));      // window
    QCOMPARE(light.color(QPalette::Text), QColor(0, 0, 0));            // window text
    QCOMPARE(light.color(QPalette::WindowText), QColor(0, 0, 0));      // window text
    QCOMPARE(light.color(QPalette::Button), QColor(239, 239, 239));    // button face
    QCOMPARE(light.color(QPalette::ButtonText), QColor(0, 0, 0));
}

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
