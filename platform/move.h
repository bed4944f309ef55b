#pragma once
// One move of the play area's picture, in device pixels of its window: all that a presenter
// needs to put it on screen, computed once by the picture.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QVarLengthArray>
#include <algorithm>

namespace ziruded {

struct Move {
    QPointF origin;  // the play area's top-left corner
    qreal ratio = 1;
    // The picture's place drawn in device pixels, in the format of the window's pixels.
    QImage tile;
    QRect was, now;  // the tile's pixels before and after the move
    QRect area;      // the pixels the play area touches
    QRect inside;    // the pixels wholly inside the play area, not shared with a neighbour
    QVarLengthArray<QRect, 4> covered;  // the pixels that the controls over the play area touch

    bool covers(const QRect& pixels) const {
        return std::any_of(covered.cbegin(), covered.cend(), [&](const QRect& c) { return c.intersects(pixels); });
    }
};

}  // namespace ziruded
