#include "memo.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

namespace ziruded {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

bool Memo::canInsertFromMimeData(const QMimeData* source) const {
    if (kQtPasteCrashesOnNothing && !(source && source->hasText())) return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData* source) {
    if (kQtPasteCrashesOnNothing && !canInsertFromMimeData(source)) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void Memo::mousePressEvent(QMouseEvent* event) {
    // Qt would arm a drag of the selection on a press inside it. Without a selection there,
    // the press places the caret and a move selects from it, as on a press anywhere else.
    if (event->button() == Qt::LeftButton && !event->modifiers().testFlag(Qt::ShiftModifier) &&
        textCursor().hasSelection())
        setTextCursor(cursorForPosition(event->position().toPoint()));
    QPlainTextEdit::mousePressEvent(event);
}

void Memo::dragEnterEvent(QDragEnterEvent* event) { event->ignore(); }

void Memo::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }

void Memo::dropEvent(QDropEvent* event) { event->ignore(); }

Memo* makeMemo(QWidget* parent, const QRect& geometry, QColor base, const QStringList& lines) {
    auto* memo = new Memo(parent);
    memo->setGeometry(geometry);
    memo->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WordWrap);
    memo->setTabChangesFocus(true);
    memo->document()->setDocumentMargin(1);  // an edit box's text sits close to its frame
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Base, base);
    memo->setPalette(pal);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    return memo;
}

}  // namespace ziruded
