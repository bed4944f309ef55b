// The help window on the offscreen platform: its looks, and how it comes and goes.
#include <QAction>
#include <QFontInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "aide1.h"
#include "game_application.h"
#include "window_fixture.h"

using namespace ziruded;
using namespace ziruded::testing;

namespace {

// Both windows as the program starts them: the help window first, then the main window on top.
struct BothWindows : GameWindow {
    // Declared in the derived struct, so it is built after the base's w and destroyed before it.
    Tpourlaide help;
    BothWindows() {
        help.setOwner(&w);
        w.setHelpWindow(&help);
    }
    // Shows them in that order; whether each became the active window in turn.
    [[nodiscard]] bool show() {
        // Hiding the main window first makes its later show a fresh one, after the help window has
        // had the activation. Without the wait in between, the order in which the two become
        // active would not be settled.
        w.hide();
        help.showCentred();
        if (!waitForActive(&help)) return false;
        return GameWindow::show();
    }
};

}  // namespace

class Aide1Test : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for each data row, so exitStatus
    // passes through it twice.
    void init() { failOnAnyWarningOnWayland(); }
    void looks();
    void memoLines();
    void startsCoveredByTheMainWindow();
    void buttonHidesItAndHandsBackTheActivation();
    void closingOnlyHidesIt();
    void aideShowsAndActivatesIt();
    void focusOnFirstAndLaterActivations();
    void keepsItsPlace();
    void goesAndComesWithTheMainWindow();
    void exitStatus_data();
    void exitStatus();
};

void Aide1Test::looks() {
    Tpourlaide help;
    QCOMPARE(help.objectName(), QStringLiteral("pourlaide"));
    QCOMPARE(help.windowTitle(), QStringLiteral("Aide"));
    QCOMPARE(help.size(), QSize(621, 282));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(help.minimumSize(), help.maximumSize());
    QVERIFY(help.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(help.palette().color(QPalette::Window), QColor(0, 255, 255));
    QVERIFY(help.autoFillBackground());
    QCOMPARE(help.font().pixelSize(), 11);

    QCOMPARE(help.Button1->geometry(), QRect(232, 240, 113, 33));
    QCOMPARE(help.Button1->text(), QStringLiteral("Quitter"));
    QCOMPARE(help.Button1->font().pixelSize(), 19);
    QVERIFY(help.Button1->font().bold());
    // QFontInfo tells the font really in use, while QFont would give back the family asked for
    // even if it were not installed. The check therefore needs that font on the machine.
    QCOMPARE(QFontInfo(help.Button1->font()).family(), QStringLiteral("Liberation Sans"));

    QCOMPARE(help.Memo1->geometry(), QRect(24, 8, 569, 185));
    QCOMPARE(help.Memo1->font().pixelSize(), 19);
    QVERIFY(!help.Memo1->font().bold());
    QCOMPARE(QFontInfo(help.Memo1->font()).family(), QStringLiteral("Liberation Serif"));
    QVERIFY(help.Memo1->isReadOnly());
    QCOMPARE(help.Memo1->frameShadow(), QFrame::Sunken);
    QCOMPARE(help.Memo1->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(help.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(help.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The text area must keep the application's own background and not take on the window's cyan.
    QCOMPARE(help.Memo1->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

void Aide1Test::memoLines() {
    Tpourlaide help;
    const QStringList lines{
        "Il faut d'abord cliquer sur les flèches (de 0 à 10) pour indiquer ",
        "à l'image la vitesse de celle-ci.",
        "Le jeu consiste à cliquer sur l'ange qui bouge pour gagner des points.",
        "Les points gagnés sont indépendants d'un autre jeu.",
        "",
        "Le rectangle du bas permet de garder l'image en bas tant qu'il reste en ",
        "dessous:",
        "ce qui permet d'augmenter le clic sur l'image pour y gagner plus de points.",
    };
    // toPlainText has no breaks from word wrapping, so only the memo's own lines are compared. The
    // empty line and the spaces at line ends count.
    QCOMPARE(help.Memo1->toPlainText().split(QLatin1Char('\n')), lines);
}

void Aide1Test::startsCoveredByTheMainWindow() {
    BothWindows both;
    QVERIFY(both.show());
    QVERIFY(both.help.isVisible());
    QVERIFY(both.w.isActiveWindow());
    // A window of its own: one transient for the main window would be kept above it.
    QCOMPARE(both.help.windowHandle()->transientParent(), nullptr);
    if (onWayland()) QSKIP("the compositor places and stacks the windows");
    // The main window is larger both ways and centred on the same screen: it covers the help.
    QVERIFY(both.w.frameGeometry().contains(both.help.frameGeometry()));
    // Centres are whole pixels, so an even width or height rounds by one; the limit of 2 is for
    // both axes together.
    const QPoint offCentre = both.help.geometry().center() - both.help.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "centred on the screen");
}

void Aide1Test::buttonHidesItAndHandsBackTheActivation() {
    BothWindows both;
    QVERIFY(both.show());
    both.w.Memo2->setFocus();  // the main window's active control
    both.w.Aide->trigger();
    QVERIFY(waitForActive(&both.help));
    QTest::mouseClick(both.help.Button1, Qt::LeftButton);
    QVERIFY(!both.help.isVisible());
    QVERIFY(waitForActive(&both.w));
    // focusWidget belongs to the active window, so this holds only once the main window has the
    // activation back.
    QCOMPARE(QApplication::focusWidget(), both.w.Memo2);
}

// The window is a member of the fixture and is used again after the close, so closing must not
// delete it.
void Aide1Test::closingOnlyHidesIt() {
    BothWindows both;
    QVERIFY(both.show());
    both.help.close();
    QVERIFY(!both.help.isVisible());
    QVERIFY(both.w.isVisible());
    both.w.Aide->trigger();
    QVERIFY(both.help.isVisible());  // the same window comes back
}

void Aide1Test::aideShowsAndActivatesIt() {
    BothWindows both;
    QVERIFY(both.show());
    // Shown but covered: the menu item brings it to the front and activates it.
    both.w.Aide->trigger();
    QVERIFY(waitForActive(&both.help));
    // Without this the help window would still be active and the last check would pass even if
    // Alt+A did nothing.
    both.help.close();  // hides it and hands the activation back
    QVERIFY(!both.help.isVisible());
    QVERIFY(waitForActive(&both.w));
    QTest::keyClick(both.w.windowHandle(), Qt::Key_A, Qt::AltModifier);
    QVERIFY(waitForActive(&both.help));
}

void Aide1Test::focusOnFirstAndLaterActivations() {
    BothWindows both;
    QVERIFY(both.show());
    both.w.Aide->trigger();
    QVERIFY(waitForActive(&both.help));
    QCOMPARE(QApplication::focusWidget(), both.help.Button1);
    // Moves the focus off Button1, so that the last check can tell a remembered focus from the one
    // given on first activation.
    QTest::keyClick(both.help.Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), both.help.Memo1);
    // The player activates the main window. On Wayland a program cannot: the help window is
    // closed instead, and the compositor gives the activation back to the main window.
    if (onWayland())
        both.help.close();
    else
        both.w.activateWindow();
    QVERIFY(waitForActive(&both.w));
    QCOMPARE(QApplication::focusWidget(), both.w.ScrollBar1);
    both.w.Aide->trigger();
    QVERIFY(waitForActive(&both.help));
    QCOMPARE(QApplication::focusWidget(), both.help.Memo1);
}

void Aide1Test::keepsItsPlace() {
    if (onWayland()) QSKIP("the compositor places the windows");
    BothWindows both;
    QVERIFY(both.show());
    const QPoint first = both.help.pos();
    both.help.hide();
    // Moved off centre while hidden: if the menu item centred the window again, the place would
    // differ by this offset.
    both.help.move(first + QPoint(40, 30));  // wherever it was left
    both.w.Aide->trigger();
    QCOMPARE(both.help.pos(), first + QPoint(40, 30));
}

void Aide1Test::goesAndComesWithTheMainWindow() {
    if (onWayland()) QSKIP("a Wayland client is not told when the compositor minimises its window");
    BothWindows both;
    QVERIFY(both.show());
    const QPoint place = both.help.pos();
    // A failed QVERIFY2 leaves only the lambda, so the later rounds still run; the text in when
    // tells which one failed. Visibility is checked without waiting, so the help window must
    // follow the main one at once.
    const auto minimiseAndRestore = [&](bool shownAfter, const char* when) {
        both.w.showMinimized();
        QVERIFY2(!both.help.isVisible(), when);
        both.w.showNormal();
        QVERIFY2(both.help.isVisible() == shownAfter, when);
        QVERIFY2(both.help.pos() == place, when);
    };
    minimiseAndRestore(true, "shown at start");
    QTest::mouseClick(both.help.Button1, Qt::LeftButton);
    minimiseAndRestore(false, "hidden by its button");
    // A second round, because minimising and restoring must not itself mark a hidden help window
    // as one to bring back.
    minimiseAndRestore(false, "hidden by its button, once more");
    both.w.Aide->trigger();
    minimiseAndRestore(true, "shown again by the menu item");
    both.help.close();
    minimiseAndRestore(false, "closed");
}

// Ctrl+Q ends the program with status 1, closing the main window with 0.
void Aide1Test::exitStatus_data() {
    QTest::addColumn<bool>("ctrlQFromHelp");
    QTest::addColumn<int>("status");
    QTest::newRow("Ctrl+Q in the help window") << true << 1;
    QTest::newRow("main window closed while help shows") << false << 0;
}

void Aide1Test::exitStatus() {
    QFETCH(bool, ctrlQFromHelp);
    QFETCH(int, status);
    BothWindows both;
    QVERIFY(both.show());
    both.w.Aide->trigger();
    QVERIFY(waitForActive(&both.help));
    // Both rows act while the help window is showing. Qt by default quits when the last visible
    // window closes, so closing the main window must end the program although the help window is
    // still open.
    const int ended = exitStatusAfter([&] {
        if (ctrlQFromHelp)
            QTest::keyClick(both.help.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        else
            both.w.close();
    });
    QCOMPARE(ended, status);
}

// The class has Q_OBJECT and is declared in a .cpp file, so its moc output has to be included
// after it, at the end.
ZIRUDED_WINDOW_TEST_MAIN(Aide1Test)
#include "aide1_test.moc"
