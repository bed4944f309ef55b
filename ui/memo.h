#pragma once

#include <QPlainTextEdit>

namespace ziruded {

// An edit box that pastes only what holds text. Qt 6.4's own paste crashes when nothing has
// been copied or selected yet (a middle click or Ctrl+V on a fresh display).
class Memo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

// A sunken, word-wrapping edit box without scroll bars, filled with `base`, holding `lines`.
// Tab leaves it for the next control instead of typing a tab.
Memo* makeMemo(QWidget* parent, const QRect& geometry, QColor base, const QStringList& lines);

}  // namespace ziruded
