#pragma once

#include <QPlainTextEdit>

namespace ziruded {

// A sunken, word-wrapping edit box without scroll bars, filled with `base`, holding `lines`.
// Tab leaves it for the next control instead of typing a tab.
QPlainTextEdit* makeMemo(QWidget* parent, const QRect& geometry, QColor base, const QStringList& lines);

}  // namespace ziruded
