// The light palette the game takes whatever the desktop's scheme (ui/looks.h): every colour of
// every group set, so that no desktop scheme fills one in, and each the colour the game showed
// before it had one, Qt's Fusion style on a desktop without a scheme (this test runs with no
// platform theme); and every text of the windows readable with the layout's fixed colours.
#include <QMetaEnum>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "looks.h"

using namespace ziruded;

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(QColor c) {
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class LooksTest : public QObject {
    Q_OBJECT

private slots:
    void lightPalette_data();
    void lightPalette();
    void readable_data();
    void readable();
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

// Set: resolved against a desktop's palette of other colours everywhere, the light palette keeps
// its own. (Asked so rather than by isBrushSet(): Qt 6.6 on gives NoRole's mark to Accent, calls
// NoRole never set, and never takes it from another palette either.)
void LooksTest::lightPalette() {
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, role);
    const QPalette light = looks::lightPalette();
    QPalette desktop;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto cr = static_cast<QPalette::ColorRole>(r);
            desktop.setColor(g, cr, QColor::fromRgba(light.color(g, cr).rgba() ^ 0x00ffffffu));
        }
    QCOMPARE(light.resolve(desktop).color(group, role).rgba(), light.color(group, role).rgba());
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(light.color(group, role).rgba(), fusion->standardPalette().color(group, role).rgba());
}

// Each text, or the paddle, on what lies under it in the windows: a colour of the palette, or
// one of the layout's fixed colours.
void LooksTest::readable_data() {
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QColor>("under");
    QTest::addColumn<double>("least");
    const QPalette light = looks::lightPalette();
    const QColor aqua(looks::kAqua), lime(looks::kLime), blue(looks::kBlue), navy(looks::kNavy);
    const QColor black(looks::kBlack);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const char* g = group == QPalette::Active ? "active" : "inactive";
        const auto role = [&](QPalette::ColorRole r) { return light.color(group, r); };
        QTest::addRow("%s menu bar", g) << role(QPalette::WindowText) << role(QPalette::Window) << 4.5;
        QTest::addRow("%s help memo", g) << role(QPalette::Text) << role(QPalette::Base) << 4.5;
        QTest::addRow("%s help button", g) << role(QPalette::ButtonText) << role(QPalette::Button) << 4.5;
        QTest::addRow("%s Memo1 on lime", g) << role(QPalette::Text) << lime << 4.5;
        QTest::addRow("%s Memo2 blue", g) << blue << role(QPalette::Base) << 4.5;
        QTest::addRow("%s paddle on its bar", g) << navy << role(QPalette::Button) << 3.0;
    }
    QTest::newRow("black labels on aqua") << black << aqua << 4.5;
    QTest::newRow("blue labels on aqua") << blue << aqua << 4.5;
}

void LooksTest::readable() {
    QFETCH(QColor, shown);
    QFETCH(QColor, under);
    QFETCH(double, least);
    const double ratio = contrast(shown, under);
    QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(shown.name(), under.name()).arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
