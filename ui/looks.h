#pragma once
// Colours and fonts of the game's windows.

#include <QColor>
#include <QFont>
#include <QStringList>

namespace ziruded::looks {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kAqua = qRgb(0, 255, 255);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kBlue = qRgb(0, 0, 255);

constexpr int kDefaultFontPx = 11;  // character height of every control's default font

// The layout was drawn with "MS Sans Serif"; Linux has no copy, Liberation Sans is the close one.
inline QFont sansFont(int pixelSize, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStretch(QFont::Unstretched);  // set, so that it is not taken from the narrowed default
    return f;
}

// The default font of every control. At this size Liberation Sans runs some 5 % wider than
// the bitmap font the layout was drawn with: narrow it so the memos' lines fit as laid out.
inline QFont defaultFont() {
    QFont f = sansFont(kDefaultFontPx);
    f.setStretch(95);
    return f;
}

inline QFont serifFont(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace ziruded::looks
