#include "memo.h"

#include <QMimeData>
#include <QTextDocument>

namespace ziruded {

bool Memo::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData* source) {
    if (canInsertFromMimeData(source)) QPlainTextEdit::insertFromMimeData(source);
}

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
