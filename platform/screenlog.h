#pragma once
// What the game says of the ways it puts its windows on screen: which path draws the play area,
// when a path steps aside or gives up and why, and when the window manager cannot be asked.
// Off by default; QT_LOGGING_RULES="ziruded.screen=true" turns it on.

#include <QLoggingCategory>

namespace ziruded {

Q_DECLARE_LOGGING_CATEGORY(screenLog)

}  // namespace ziruded
