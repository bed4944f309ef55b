#pragma once
// Colours and fonts of the game's windows.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

namespace ziruded::looks {

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kAqua = qRgb(0, 255, 255);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kBlue = qRgb(0, 0, 255);

// The system colours the layout names, as its light scheme shows them: window (QPalette::Base)
// white, window text black, button face light grey. The button face and the bevels are those
// Qt's Fusion style shows on a desktop without a colour scheme of its own, as the game always
// showed them.
constexpr QRgb kWindow = kWhite;
constexpr QRgb kWindowText = kBlack;
constexpr QRgb kButtonFace = qRgb(239, 239, 239);

// Every colour of that light scheme, by role: as shown, and when disabled.
struct SchemeColour {
    QPalette::ColorRole role;
    QRgb shown;
    QRgb disabled;
};
inline constexpr SchemeColour kLightScheme[] = {
    {QPalette::WindowText, kWindowText, qRgb(190, 190, 190)},
    {QPalette::Button, kButtonFace, kButtonFace},
    {QPalette::Light, kWhite, kWhite},
    {QPalette::Midlight, qRgb(202, 202, 202), qRgb(202, 202, 202)},
    {QPalette::Dark, qRgb(159, 159, 159), qRgb(190, 190, 190)},
    {QPalette::Mid, qRgb(184, 184, 184), qRgb(184, 184, 184)},
    {QPalette::Text, kWindowText, qRgb(190, 190, 190)},
    {QPalette::BrightText, kWhite, kWhite},
    {QPalette::ButtonText, kWindowText, qRgb(190, 190, 190)},
    {QPalette::Base, kWindow, kButtonFace},
    {QPalette::Window, kButtonFace, kButtonFace},
    {QPalette::Shadow, qRgb(118, 118, 118), qRgb(177, 177, 177)},
    {QPalette::Highlight, qRgb(48, 140, 198), qRgb(145, 145, 145)},
    {QPalette::HighlightedText, kWhite, kWhite},
    {QPalette::Link, kBlue, kBlue},
    {QPalette::LinkVisited, qRgb(255, 0, 255), qRgb(255, 0, 255)},
    {QPalette::AlternateBase, qRgb(247, 247, 247), qRgb(247, 247, 247)},
    {QPalette::NoRole, kBlack, kBlack},
    {QPalette::ToolTipBase, qRgb(255, 255, 220), qRgb(255, 255, 220)},
    {QPalette::ToolTipText, kBlack, kBlack},
    {QPalette::PlaceholderText, qRgba(0, 0, 0, 128), qRgba(0, 0, 0, 128)},
};

// The light scheme as a palette, every colour of every group set. Qt otherwise takes the system
// colours from the desktop (GNOME's GTK theme, KDE's kdeglobals); under a dark scheme the
// layout's fixed colours (blue text, lime, navy) would then stand beside near-black and
// near-white ones. The application takes this palette (setUpApplication): both windows, their
// menu bar and the memos' context menus look the same under every desktop scheme.
inline QPalette lightPalette() {
    QPalette palette;
    for (const SchemeColour& c : kLightScheme) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, c.role, QColor::fromRgba(c.shown));
        palette.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    return palette;
}

constexpr int kDefaultFontPx = 11;  // character height of every control's default font

// The layout was drawn with "MS Sans Serif"; Linux has no copy, Liberation Sans is the close one.
// Named alone: a first family that is not installed costs Qt a fallback sort per font at start.
inline QFont sansFont(int pixelSize, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans")});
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

// The help text's font. The layout names "Times New Roman", which fontconfig maps to Liberation
// Serif: named alone, as the sans-serif one is.
inline QFont serifFont(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Serif")});
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace ziruded::looks
