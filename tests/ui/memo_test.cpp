// The three memos as the platform's edit boxes: a press in the selection and a move select,
// never drag the text away; dropped text is refused; their menu speaks French.
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "aide1.h"
#include "game_application.h"
#include "window_fixture.h"

using namespace ziruded;
using namespace ziruded::testing;

namespace {

constexpr auto kText = "abcdefghij";  // one short line in every memo
constexpr int kSelectionStart = 2;
constexpr int kSelectionEnd = 6;

// The main window and the help window, and the memo named `name` holding kText with the
// characters from kSelectionStart to kSelectionEnd selected.
struct MemoOnScreen : GameWindow {
    Tpourlaide help;
    QPlainTextEdit* memo = nullptr;

    explicit MemoOnScreen(const QString& name) {
        const bool inHelp = name == QLatin1String("help Memo1");
        memo = inHelp ? help.Memo1 : name == QLatin1String("Memo1") ? w.Memo1 : w.Memo2;
        memo->setPlainText(QLatin1String(kText));
        QTextCursor selection(memo->document());
        selection.setPosition(kSelectionStart);
        selection.setPosition(kSelectionEnd, QTextCursor::KeepAnchor);
        memo->setTextCursor(selection);
    }
    // Shows the main window, then the memo's window on top; whether that one became active.
    [[nodiscard]] bool show() {
        if (!GameWindow::show()) return false;
        if (memo->window() == &w) return true;
        help.showCentred();
        return waitForActive(&help);
    }

    // Where the character at `position` is, in its window: just right of its left edge.
    QPoint charAt(int position) const {
        QTextCursor at(memo->document());
        at.setPosition(position);
        const QRect caret = memo->cursorRect(at);
        return memo->viewport()->mapTo(memo->window(), QPoint(caret.left() + 1, caret.center().y()));
    }

    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::MouseButton button) {
        QWindow* window = memo->window()->windowHandle();
        qt_handleMouseEvent(window, pos, window->mapToGlobal(pos), buttons, button, type, {},
                            static_cast<int>(clock.later()));
        QCoreApplication::processEvents();
    }
};

QStringList memoNames() { return {QStringLiteral("Memo1"), QStringLiteral("Memo2"), QStringLiteral("help Memo1")}; }

}  // namespace

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void init() { failOnAnyWarningOnWayland(); }
    void pressInTheSelectionSelects_data();
    void pressInTheSelectionSelects();
    void dropsAreRefused_data();
    void dropsAreRefused();
    void contextMenuIsFrench_data();
    void contextMenuIsFrench();
};

void MemoTest::pressInTheSelectionSelects_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("anchor");    // the selection afterwards, from the anchor
    QTest::addColumn<int>("position");  // to the caret
    const struct {
        const char* gesture;
        int press, release, anchor, position;
    } gestures[] = {
        {"drag right, out of the selection", 4, 8, 4, 8},
        {"drag left, out of the selection", 4, 1, 4, 1},
        {"drag within the selection", 5, 3, 5, 3},
        {"click, no move", 4, 4, 4, 4},
        {"drag from outside the selection", 8, 3, 8, 3},
    };
    for (const QString& name : memoNames())
        for (const auto& g : gestures)
            QTest::addRow("%s: %s", qPrintable(name), g.gesture)
                << name << g.press << g.release << g.anchor << g.position;
}

void MemoTest::pressInTheSelectionSelects() {
    QFETCH(QString, name);
    QFETCH(int, press);
    QFETCH(int, release);
    QFETCH(int, anchor);
    QFETCH(int, position);
    MemoOnScreen s(name);
    QVERIFY(s.show());
    const QPoint from = s.charAt(press), to = s.charAt(release);
    QVERIFY2((to - from).manhattanLength() == 0 ||
                 (to - from).manhattanLength() > QApplication::startDragDistance(),
             "the move must be long enough for Qt to start a drag");

    s.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    s.mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, Qt::NoButton);
    s.mouse(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoButton);
    s.mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::LeftButton);

    QVERIFY(s.memo->findChildren<QDrag*>().isEmpty());  // Qt leaves each drag it made there
    QCOMPARE(s.memo->toPlainText(), QLatin1String(kText));
    QCOMPARE(s.memo->textCursor().anchor(), anchor);
    QCOMPARE(s.memo->textCursor().position(), position);
}

void MemoTest::dropsAreRefused_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : memoNames()) QTest::newRow(qPrintable(name)) << name;
}

void MemoTest::dropsAreRefused() {
    QFETCH(QString, name);
    MemoOnScreen s(name);
    QVERIFY(s.show());
    QWidget* target = s.memo->viewport();

    // Text dragged in from another program, dropped on the memo's second character.
    QMimeData text;
    text.setText(QStringLiteral("ange"));
    const QPointF at = target->mapFrom(s.memo->window(), s.charAt(1));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at.toPoint(), actions, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(!enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), actions, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    QVERIFY(!move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(!drop.isAccepted());

    QCOMPARE(s.memo->toPlainText(), QLatin1String(kText));
    QCOMPARE(s.memo->textCursor().selectionStart(), kSelectionStart);
    QCOMPARE(s.memo->textCursor().selectionEnd(), kSelectionEnd);
    // Nor is a drop offered to it: on X11 Qt answers other programs' drags by these.
    QVERIFY(!target->acceptDrops());
    QVERIFY(!s.memo->acceptDrops());
}

void MemoTest::contextMenuIsFrench_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");
    const QStringList editable = {QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"),
                                  QStringLiteral("Copier"),  QStringLiteral("Coller"),   QStringLiteral("Supprimer"),
                                  QStringLiteral("Tout sélectionner")};
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << editable;
    QTest::newRow("Memo2") << QStringLiteral("Memo2") << editable;
    QTest::newRow("help Memo1, read-only")
        << QStringLiteral("help Memo1") << QStringList{QStringLiteral("Copier"), QStringLiteral("Tout sélectionner")};
}

// Qt's own texts come from its French translation, loaded at start-up for as long as the game
// runs.
void MemoTest::contextMenuIsFrench() {
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    MemoOnScreen s(name);
    const std::unique_ptr<QMenu> menu(s.memo->createStandardContextMenu());
    QStringList shown;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) shown << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(shown, texts);
}

ZIRUDED_WINDOW_TEST_MAIN(MemoTest)
#include "memo_test.moc"
