// The speed bar as the game's style draws it, in every state a player gives it, at 1 and 2 device
// pixels a pixel (QT_SCALE_FACTOR): the very pixels Qt 6.4's Fusion drew, whatever Fusion this Qt has. On Qt 6.4
// they are compared with Fusion's own as well, which is how the reference images were made
// (ZIRUDED_WRITE_REFERENCE=DIR writes them there).
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "game_application.h"
#include "looks.h"
#include "style.h"

using namespace ziruded;

namespace {

constexpr QSize kBar(145, 17);  // the layout's speed bar
constexpr QRgb kUnder = looks::kAqua;  // the panel the bar lies on

struct BarState {
    const char* name;
    int position;
    QStyle::SubControl active;  // under the pointer, or pressed
    bool pressed;
};
constexpr BarState kStates[] = {
    {"at 0", 0, QStyle::SC_None, false},
    {"at 5", 5, QStyle::SC_None, false},
    {"at 10", 10, QStyle::SC_None, false},
    {"left arrow hovered", 3, QStyle::SC_ScrollBarSubLine, false},
    {"left arrow pressed", 3, QStyle::SC_ScrollBarSubLine, true},
    {"right arrow hovered", 3, QStyle::SC_ScrollBarAddLine, false},
    {"right arrow pressed", 3, QStyle::SC_ScrollBarAddLine, true},
    {"slider hovered", 3, QStyle::SC_ScrollBarSlider, false},
    {"slider pressed", 3, QStyle::SC_ScrollBarSlider, true},
    {"track pressed", 3, QStyle::SC_ScrollBarAddPage, true},
};

// Every state's picture of the bar, one under the other, as STYLE draws it at RATIO.
QImage drawn(QStyle& style, qreal ratio) {
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 10);
    bar.setPageStep(1);
    bar.resize(kBar);
    const int states = int(std::size(kStates));
    QImage image(QSize(kBar.width(), kBar.height() * states) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(kUnder);
    QPainter painter(&image);
    for (int i = 0; i < states; ++i) {
        const BarState& s = kStates[i];
        bar.setValue(s.position);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal | QStyle::State_HasFocus;
        option.minimum = 0;
        option.maximum = 10;
        option.pageStep = 1;
        option.singleStep = 1;
        option.sliderPosition = option.sliderValue = s.position;
        option.subControls = QStyle::SC_All;
        option.activeSubControls = s.active;
        if (s.active != QStyle::SC_None) option.state |= s.pressed ? QStyle::State_Sunken : QStyle::State_MouseOver;
        painter.save();
        painter.translate(0, kBar.height() * i);
        painter.setClipRect(QRect(QPoint(), kBar));
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
        painter.restore();
    }
    return image;
}

QString referencePath(const QString& dir, qreal ratio) {
    return QStringLiteral("%1/speed_bar_x%2.png").arg(dir).arg(ratio);
}


// The first state and pixel where the two differ, or nothing.
QString firstDifference(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(shown.width()).arg(shown.height()).arg(expected.width()).arg(expected.height());
    const int rows = shown.height() / int(std::size(kStates));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("%1: device pixel %2,%3 is %4, expected %5")
                    .arg(QLatin1String(kStates[y / rows].name)).arg(x).arg(y % rows)
                    .arg(QColor(shown.pixel(x, y)).name(), QColor(expected.pixel(x, y)).name());
    return {};
}

}  // namespace

class StyleTest : public QObject {
    Q_OBJECT

private slots:
    void speedBar();
};

// At the screen's own ratio (QT_SCALE_FACTOR), where Fusion draws its arrows too.
void StyleTest::speedBar() {
    const qreal ratio = qApp->devicePixelRatio();
    GameStyle game;
    const QImage shown = drawn(game, ratio).convertToFormat(QImage::Format_RGB32);
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage fusions = drawn(*fusion, ratio).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(firstDifference(shown, fusions).isEmpty(), qPrintable(QStringLiteral("against Qt 6.4's Fusion: ") + firstDifference(shown, fusions)));
    if (const QByteArray dir = qgetenv("ZIRUDED_WRITE_REFERENCE"); !dir.isEmpty())
        QVERIFY(shown.save(referencePath(QString::fromLocal8Bit(dir), ratio)));
#endif
    const QImage expected = QImage(referencePath(QStringLiteral(ZIRUDED_STYLE_DATA), ratio)).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!expected.isNull(), "no reference image");
    const QString difference = firstDifference(shown, expected);
    if (!difference.isEmpty()) shown.save(QDir::temp().filePath(QFileInfo(referencePath(QStringLiteral("."), ratio)).fileName()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

ZIRUDED_WINDOW_TEST_MAIN(StyleTest)
#include "style_test.moc"
