#pragma once

#include <QPlainTextEdit>

namespace ziruded {

// Whether Qt's own paste crashes when nothing has been copied or selected yet (a middle click or
// Ctrl+V on a fresh display: X then gives no data at all). Seen in 6.4.2 (and 6.4.1 in
// https://github.com/qbittorrent/qBittorrent/issues/18317), no longer in 6.8.2.
constexpr bool kQtPasteCrashesOnNothing = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// An edit box as the platform has it: a press in the selection and a move select from the press
// to the pointer, never drag the text away (Qt's drag runs an event loop of its own), and
// nothing dropped is taken. Where Qt's paste crashes on nothing, it pastes only what holds text.
class Memo : public QPlainTextEdit {
public:
    explicit Memo(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// A sunken, word-wrapping edit box without scroll bars, filled with `base`, holding `lines`.
// Tab leaves it for the next control instead of typing a tab.
Memo* makeMemo(QWidget* parent, const QRect& geometry, QColor base, const QStringList& lines);

}  // namespace ziruded
