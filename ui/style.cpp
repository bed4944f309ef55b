/*
 * Draws horizontal scroll bars by hand on top of Qt's Fusion style and leaves the other controls
 * to that style. Paint requests come to drawComplexControl, which picks out the bars to draw here;
 * drawScrollBar then paints groove, slider and arrow buttons in that order, since later parts lie
 * over earlier ones. The colours come from the option's palette, apart from a translucent white
 * for the inner lines.
 */
#include "style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace ziruded {

namespace {

// Fusion's button colour: the palette's, a shade lighter and a quarter less saturated.
QColor fusionButtonColour(const QPalette& palette) {
    QColor c = palette.button().color();
    // A darker button is lightened more, and the max keeps the factor above 100 for light ones: a
    // grey of 120 gives 100 + 60 / 6 = 110, while 240 gives -10, raised to 1, so 101.
    c = c.lighter(100 + std::max(1, (180 - qGray(c.rgb())) / 6));
    c.setHsv(c.hue(), c.saturation() * 3 / 4, c.value());
    return c;
}

// The two colours' mix, FACTOR percent of the first.
QColor mixed(const QColor& a, const QColor& b, int factor) {
    QColor c = a;
    // Integer percentages: red 200 and 100 at FACTOR 40 give 80 + 60 = 140. Alpha is not mixed, it
    // stays that of A.
    c.setRed(a.red() * factor / 100 + b.red() * (100 - factor) / 100);
    c.setGreen(a.green() * factor / 100 + b.green() * (100 - factor) / 100);
    c.setBlue(a.blue() * factor / 100 + b.blue() * (100 - factor) / 100);
    return c;
}

}  // namespace

GameStyle::GameStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

QIcon GameStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) return {};
    return QProxyStyle::standardIcon(icon, option, widget);
}

void GameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Vertical and transient bars keep Fusion's drawing, as does an option that is no slider's,
    // for which the cast gives null.
    if (control != CC_ScrollBar || !bar || bar->orientation != Qt::Horizontal ||
        proxy()->styleHint(SH_ScrollBar_Transient, option, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    drawScrollBar(*bar, painter, widget);
}

// The track in the button colour a shade darker, a line along its top and a faint edge inside;
// the slider and the arrow buttons faced in the button colour, lit from above (lighter while
// hovered, flat while pressed), outlined on the track's side, with a faint light line inside
// and Fusion's own arrows.
void GameStyle::drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter, const QWidget* widget) const {
    const QRect sub = proxy()->subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSubLine, widget);
    const QRect add = proxy()->subControlRect(CC_ScrollBar, &bar, SC_ScrollBarAddLine, widget);
    const QRect slider = proxy()->subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
    const QRect groove = proxy()->subControlRect(CC_ScrollBar, &bar, SC_ScrollBarGroove, widget);
    const QColor face = fusionButtonColour(bar.palette);
    const QColor lit = face.lighter(118);
    QColor line = bar.palette.window().color().darker(140);
    line.setAlpha(180);
    const QColor innerLine(255, 255, 255, 30);
    const auto vertical = [&](std::initializer_list<std::pair<qreal, QColor>> stops, const QRect& over) {
        QLinearGradient g(over.center().x(), over.top(), over.center().x(), over.bottom());
        for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
        return g;
    };
    const auto faceFor = [&](SubControl part) -> QBrush {
        // Pressed is tested before hovered, as a pressed part is active as well. The arrow buttons
        // take their gradient over the slider's rectangle too, so the shading lines up across the
        // bar.
        const bool active = bar.activeSubControls & part;
        if (active && bar.state & State_Sunken) return part == SC_ScrollBarSlider ? mixed(lit, face, 40) : face;
        if (active && part == SC_ScrollBarAddLine) return mixed(lit, face, 40);
        if (active && (part == SC_ScrollBarSubLine || bar.state & State_MouseOver))
            return vertical({{0, lit.darker(102)}, {1, face.lighter(102)}}, slider);
        return vertical({{0, face.lighter(108)}, {1, face}}, slider);
    };

    painter->save();
    if (bar.subControls & SC_ScrollBarGroove) {
        painter->fillRect(bar.rect, vertical({{0, face.darker(107)}, {0.1, face.darker(105)}, {0.9, face.darker(105)},
                                              {1, face.darker(107)}}, bar.rect));
        painter->setPen(line);
        painter->drawLine(bar.rect.topLeft(), bar.rect.topRight());
        QColor edge = line;
        edge.setAlpha(40);
        painter->setPen(edge);
        painter->setBrush(Qt::NoBrush);
        // The clip leaves out the rectangle's lower line: with a groove 17 high from row 0, that
        // line falls on row 16 and the clip ends at row 13.
        painter->setClipRect(groove.adjusted(1, 0, -1, -3), Qt::IntersectClip);
        painter->drawRect(groove.adjusted(1, 0, -1, -1));
        // Drops the clip before the slider is drawn, and saves again to match the restore at the
        // end.
        painter->restore();
        painter->save();
    }
    if (bar.subControls & SC_ScrollBarSlider) {
        painter->setPen(line);
        painter->setBrush(faceFor(SC_ScrollBarSlider));
        // drawRect's outline reaches one pixel past the width and height, so the side lines fall
        // just outside the slider and the lower line below it.
        painter->drawRect(slider.adjusted(-1, 0, 0, 1));
        painter->setPen(innerLine);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(slider.adjusted(0, 1, -1, -1));
    }
    const bool ltr = bar.direction == Qt::LeftToRight;
    for (SubControl part : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
        if (!(bar.subControls & part)) continue;
        const bool isSub = part == SC_ScrollBarSubLine;
        const QRect rect = isSub ? sub : add;
        // The line is on the button's side towards the track. In a right-to-left layout the two
        // buttons change places, and the line and the arrow's direction change with them.
        const int lineX = isSub == ltr ? rect.right() : rect.left();
        const QRect inner = isSub ? rect.adjusted(0, 1, -2, -1) : rect.adjusted(1, 1, -1, -1);
        painter->setPen(Qt::NoPen);
        painter->setBrush(faceFor(part));
        painter->drawRect(rect.adjusted(0, 1, 0, 0));
        painter->setPen(line);
        painter->drawLine(lineX, slider.top(), lineX, slider.bottom());
        painter->setBrush(Qt::NoBrush);
        painter->setPen(innerLine);
        painter->drawRect(inner);
        QStyleOption arrow(bar);
        arrow.rect = inner;
        proxy()->drawPrimitive(isSub == ltr ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

}  // namespace ziruded
