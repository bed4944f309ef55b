// The main window on the offscreen platform: its layout, keys, timer, clicks, paddle and exits.
#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTest>

#include "game_application.h"
#include "memo.h"
#include "paddle.h"
#include "panel.h"
#include "picture.h"
#include "speedbar.h"
#include "window_fixture.h"

using namespace ziruded;
using namespace ziruded::testing;

namespace {

// Gives the colour a widget is meant to be filled with, from its palette and not from the screen.
// An editor's page is drawn in the Base role, while other widgets use Window; the cast gives null
// for a widget that is no QPlainTextEdit, and the second return then answers.
QColor fillOf(const QWidget* w) {
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w)) return memo->palette().color(QPalette::Base);
    return w->palette().color(QPalette::Window);
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row. Each run builds its own window, so speed, score and
// positions start afresh; only the static clocks in the fixture carry on from one test to the
// next. The tests drive the window by mouse, keys and ticks, then compare the widgets with what
// board() holds.
class VimbalTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each data row. A failOnWarning pattern
    // holds only for the test it was set in, so it has to be set anew every time.
    void init() { failOnAnyWarningOnWayland(); }
    void window();
    void controls_data();
    void controls();
    void autosizedLabels_data();
    void autosizedLabels();
    void memoLines_data();
    void memoLines();
    void pasteIntoTheMemos();
    void stacking();
    void startState();
    void scrollBarKeys_data();
    void scrollBarKeys();
    void scrollBarMouse();
    void timerInterval();
    void pictureClicks_data();
    void pictureClicks();
    void releaseOutsideThePictureIsNoClick();
    void paddleDrag_data();
    void paddleDrag();
    void paddleDragIsClampedToTheClientArea();
    void paddleMovesRunTheRuleOnlyOutsideADrag();
    void escapeCancelsTheDragAndLetsTheClickThrough();
    void paddleRuleFromTheMouse();
    void exitStatus_data();
    void exitStatus();
    void builtInIcons_data();
    void builtInIcons();
};

// Builds the window directly, without the fixture's test clock, because only its fixed properties
// are checked and no tick is needed.
void VimbalTest::window() {
    Tvimbals w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("ziruded"));
    QCOMPARE(w.objectName(), QStringLiteral("ziruded"));
    QCOMPARE(w.ClientArea->size(), QSize(1019, 506));
    // The client area begins right below the menu bar. Coordinates in the other tests are relative
    // to the client area or a control, and inWindow() adds this offset before an event is sent to
    // the window.
    QCOMPARE(w.ClientArea->pos(), QPoint(0, w.MainMenu1->height()));
    QCOMPARE(w.minimumSize(), w.maximumSize());  // the player cannot resize it
    QCOMPARE(w.size(), QSize(1019, 506 + w.MainMenu1->height()));
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(fillOf(w.ClientArea), QColor(255, 255, 255));
    // The palette colour compared above shows on the screen only if the widget fills its own
    // background, so both are checked.
    QVERIFY(w.ClientArea->autoFillBackground());
    QCOMPARE(w.font().pixelSize(), 11);
    // QFontInfo tells which font was really matched, not which was asked for, so this fails on a
    // machine where the font is not installed.
    QCOMPARE(QFontInfo(w.font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(w.arreter->text(), QStringLiteral("&Quitter"));
    QCOMPARE(w.arreter->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With the application-wide context the shortcut works whichever widget has the focus;
    // exitStatus() tries it from a memo too.
    QCOMPARE(w.arreter->shortcutContext(), Qt::ApplicationShortcut);
    QCOMPARE(w.Aide->text(), QStringLiteral("&Aide"));
    QVERIFY(w.Aide->shortcut().isEmpty());
    // Both actions sit directly on the bar, in this order, with no submenu between.
    QCOMPARE(w.MainMenu1->actions(), (QList<QAction*>{w.arreter, w.Aide}));
}

// An invalid QColor in the fill column means that controls() checks the geometry only. The two
// colours taken from the application palette follow the style in use, where the others are fixed.
void VimbalTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");  // in the parent
    QTest::addColumn<QColor>("fill");
    const QColor aqua(0, 255, 255), lime(0, 255, 0), navy(0, 0, 128);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor windowColour = QApplication::palette().color(QPalette::Base);
    QTest::newRow("Image1") << "Image1" << QRect(256, 268, 73, 93) << QColor();
    QTest::newRow("Panel1") << "Panel1" << QRect(656, 0, 145, 473) << aqua;  // sampled below its memo
    QTest::newRow("ScrollBar1") << "ScrollBar1" << QRect(0, 64, 145, 17) << QColor();
    QTest::newRow("Memo1") << "Memo1" << QRect(16, 200, 121, 65) << lime;
    // Panel2 starts at y 472, which is also the last row of Panel1 (0 + 473 - 1). The two overlap
    // by one pixel line there, and stacking() checks which one wins.
    QTest::newRow("Panel2") << "Panel2" << QRect(0, 472, 801, 33) << buttonFace;
    QTest::newRow("Panel3") << "Panel3" << QRect(184, 472, 89, 33) << navy;
    QTest::newRow("Memo2") << "Memo2" << QRect(808, 8, 201, 449) << windowColour;
}

// Compares one control's place, and its painted colour if the row gives one, in a window that is
// really shown.
void VimbalTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QColor, fill);
    GameWindow s;
    QVERIFY(s.show());
    const QMap<QString, QWidget*> byName{{"Image1", s.w.Image1}, {"Panel1", s.w.Panel1},   {"ScrollBar1", s.w.ScrollBar1},
                                         {"Memo1", s.w.Memo1},   {"Panel2", s.w.Panel2},   {"Panel3", s.w.Panel3},
                                         {"Memo2", s.w.Memo2}};
    // value() gives null for a name that is not in the map, and the next statement would
    // dereference it: a new row in the table needs its entry here as well.
    QWidget* control = byName.value(name);
    // The picture's widget is the play area it moves on; its place is the picture's.
    QCOMPARE(control == s.w.Image1 ? s.w.Image1->place() : control->geometry(), geometry);
    if (fill.isValid()) {
        // Panels paint their own face; read it back from the screen image.
        const QImage shot = control->grab().toImage();
        // The sample is taken in the middle column, 5 px above the bottom. For Panel1 that is (72,
        // 468), well below Memo1, whose last row is 200 + 65 - 1 = 264.
        QCOMPARE(QColor(shot.pixel(control->width() / 2, control->height() - 5)), fill);
    }
}

// The positions are relative to Panel1, the labels' parent. No sizes are listed, since they follow
// from the font and the text.
void VimbalTest::autosizedLabels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");
    const QColor black(0, 0, 0), blue(0, 0, 255);
    QTest::newRow("Label3") << "Label3" << QPoint(56, 104) << 16 << true << black << "***";
    QTest::newRow("Label6") << "Label6" << QPoint(8, 8) << 16 << false << black << "Vitesse de la boule";
    QTest::newRow("Label7") << "Label7" << QPoint(24, 40) << 11 << false << black << "Cliquez sur les flèches";
    QTest::newRow("Label8") << "Label8" << QPoint(8, 136) << 19 << true << blue << "Points gagnés";
    QTest::newRow("Label9") << "Label9" << QPoint(56, 168) << 16 << true << blue << "00";
    QTest::newRow("Label14") << "Label14" << QPoint(8, 88) << 11 << false << black
                             << "0  1  2  3  4  5  6  7  8  9  10";
}

void VimbalTest::autosizedLabels() {
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    GameWindow s;
    QVERIFY(s.show());
    const QMap<QString, QLabel*> byName{{"Label3", s.w.Label3}, {"Label6", s.w.Label6}, {"Label7", s.w.Label7},
                                        {"Label8", s.w.Label8}, {"Label9", s.w.Label9}, {"Label14", s.w.Label14}};
    QLabel* label = byName.value(name);
    QCOMPARE(label->parentWidget(), s.w.Panel1);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), topLeft);
    // Comparing with sizeHint() keeps the test free of pixel widths: a label whose text or font
    // changed without a new sizing would differ here.
    QCOMPARE(label->size(), label->sizeHint());  // sized to its text, one line
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    // The label paints its own background, in the same aqua as the panel behind it. Without the
    // automatic fill the Window colour checked next would never be drawn.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), QColor(0, 255, 255));
    QVERIFY(!label->wordWrap());
}

// The trailing spaces belong to the expected text, as the lines are compared exactly. The empty
// entry in Memo2 stands for a blank line, which split() keeps.
void VimbalTest::memoLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Memo1") << "Memo1"
                           << QStringList{"Si vous arrêtez l'ange à ", "la vitesse 0 les points ",
                                          "gagnés reviendront à ", "zéro en cliquant dessus."};
    QTest::newRow("Memo2") << "Memo2"
                           << QStringList{"Il faut d'abord cliquer ",  "sur les flèches (de 0 à ",
                                          "10) pour indiquer ",        "à l'image la vitesse de ",
                                          "celle-ci.",                 "Le jeu consiste à cliquer ",
                                          "sur l'ange qui bouge ",     "pour gagner des points.",
                                          "Les points gagnés sont ",   "indépendants d'un autre ",
                                          "jeu.",                      "",
                                          "Le rectangle du bas ",      "permet de garder ",
                                          "l'image en bas tant qu'il ", "reste en dessous:",
                                          "ce qui permet ",            "d'augmenter le clic sur ",
                                          "l'image pour y gagner ",    "plus de points."};
}

// Checks the text and the settings of one memo. The plain text layout measures its height in lines
// and not in pixels, so for Memo1 a height of 4 means that its four lines take one row each; a
// wrapped line would make it 5.
void VimbalTest::memoLines() {
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    GameWindow s;
    QVERIFY(s.show());
    QPlainTextEdit* memo = name == "Memo1" ? s.w.Memo1 : s.w.Memo2;
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), lines);
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->frameShadow(), QFrame::Sunken);
    // Tab must leave the memo rather than insert a tab character; the round of Tab stops in
    // startState() depends on it.
    QVERIFY(memo->tabChangesFocus());
    if (name == "Memo2") {
        QCOMPARE(memo->font().pixelSize(), 16);
        QVERIFY(memo->font().bold());
        QCOMPARE(memo->palette().color(QPalette::Text), QColor(0, 0, 255));
    } else {
        QCOMPARE(memo->font().pixelSize(), 11);
        // Every line of the narrow memo fits its width: none wraps.
        QCOMPARE(memo->document()->documentLayout()->documentSize().height(), qreal(lines.size()));
    }
}

// Tests pasting in two ways: first by handing data straight to a memo of its own, then through the
// clipboard, mouse and keys in a real window.
void VimbalTest::pasteIntoTheMemos() {
    // What X gives for a selection that nobody owns yet: no data at all. Qt 6.4's own
    // paste crashes on it.
    struct PasteProbe : Memo {
        using Memo::insertFromMimeData;
    } probe;
    // Some text has to be there beforehand, so that a paste of nothing which emptied the memo
    // would be noticed.
    probe.setPlainText(QStringLiteral("ange"));
    const QMimeData nothing;
    probe.insertFromMimeData(&nothing);
    // A null pointer is a separate case from an object without formats, and both must leave the
    // text alone.
    probe.insertFromMimeData(nullptr);
    QCOMPARE(probe.toPlainText(), QStringLiteral("ange"));

    GameWindow s;
    QVERIFY(s.show());
    for (QPlainTextEdit* memo : {s.w.Memo1, s.w.Memo2}) {
        // Nothing copied or selected yet: pasting leaves the text as it was.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        // Ctrl+V reads the clipboard and a middle click the selection, on platforms that have one.
        // Both are emptied again for each memo, because the round before left "ange" on the
        // clipboard.
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
        const QString before = memo->toPlainText();
        const QPoint inside = inWindow(s.w, memo->viewport(), {10, 10});
        QTest::mouseClick(s.handle(), Qt::MiddleButton, {}, inside);
        // The left click sets the caret and leaves nothing selected, so that the later paste adds
        // to the text and replaces none of it.
        QTest::mouseClick(s.handle(), Qt::LeftButton, {}, inside);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), before);
        // Text that was copied is pasted as usual.
        QGuiApplication::clipboard()->setText(QStringLiteral("ange"));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(memo->toPlainText().contains(QStringLiteral("ange")));
        // The length is what proves the paste, since both memos already contain "ange" in
        // "l'ange". Exactly 4 more characters also means that it was inserted once.
        QCOMPARE(memo->toPlainText().size(), before.size() + 4);
    }
}

// Checks the order of the siblings first, then what a point really hits where two controls
// overlap.
void VimbalTest::stacking() {
    GameWindow s;
    QVERIFY(s.show());
    const QObjectList order = s.w.ClientArea->children();
    const auto at = [&](QObject* o) { return order.indexOf(o); };
    // Later siblings lie above earlier ones: the windowed controls cover the picture.
    QVERIFY(at(s.w.Image1) < at(s.w.Panel1));
    QVERIFY(at(s.w.Panel1) < at(s.w.Panel2));
    QVERIFY(at(s.w.Panel2) < at(s.w.Panel3));
    QVERIFY(at(s.w.Panel3) < at(s.w.Memo2));
    // childAt() gives the topmost visible child. Panel2 and Panel3 both cover (200, 480), and
    // Panel1 and Panel2 both cover (700, 472).
    QCOMPARE(s.w.ClientArea->childAt(200, 480), s.w.Panel3);
    QCOMPARE(s.w.ClientArea->childAt(700, 472), s.w.Panel2);
}

// Checks what the player finds before touching anything: captions, focus, a picture at rest and
// the order of the Tab stops.
void VimbalTest::startState() {
    GameWindow s;
    QVERIFY(s.show());
    QCOMPARE(s.w.Label3->text(), QStringLiteral("***"));
    QCOMPARE(s.w.Label9->text(), QStringLiteral("00"));
    QCOMPARE(QApplication::focusWidget(), s.w.ScrollBar1);
    // Advances the test clock by 300 ms, past the first tick due at 100 ms. The speed is still 0,
    // so the picture must not have left its starting point.
    TimerProbe::runFor(s.w, 300);  // the first tick, then asleep at rest
    QCOMPARE(s.w.Image1->place().topLeft(), QPoint(256, 268));
    // Tab stops: the scroll bar, then the two memos, and round again.
    const QList<QWidget*> stops{s.w.Memo1, s.w.Memo2, s.w.ScrollBar1};
    // Each Tab goes to the widget that has the focus at that moment. The round starts on
    // ScrollBar1, as checked above, so the third Tab must come back to it.
    for (QWidget* next : stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// The range is 0 to 10, and the page keys move by one just as the arrows do. The last four rows
// press against an end, where nothing may change.
void VimbalTest::scrollBarKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("want");
    QTest::newRow("Right") << 4 << int(Qt::Key_Right) << 5;
    QTest::newRow("Down") << 4 << int(Qt::Key_Down) << 5;
    QTest::newRow("PageDown") << 4 << int(Qt::Key_PageDown) << 5;
    QTest::newRow("Left") << 4 << int(Qt::Key_Left) << 3;
    QTest::newRow("Up") << 4 << int(Qt::Key_Up) << 3;
    QTest::newRow("PageUp") << 4 << int(Qt::Key_PageUp) << 3;
    QTest::newRow("Home") << 4 << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << 4 << int(Qt::Key_End) << 10;
    QTest::newRow("LeftAtZero") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("HomeAtZero") << 0 << int(Qt::Key_Home) << 0;
    QTest::newRow("RightAtTen") << 10 << int(Qt::Key_Right) << 10;
    QTest::newRow("PageDownAtTen") << 10 << int(Qt::Key_PageDown) << 10;
}

void VimbalTest::scrollBarKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, want);
    GameWindow s;
    QVERIFY(s.show());
    // A new window already stands at 0, so the rows starting there leave the bar untouched and the
    // caption still reads "***" when the key arrives.
    if (start != 0) s.setSpeed(start);
    const QString captionBefore = s.w.Label3->text();
    // The spy is made after the starting speed is set, so that it counts only the change made by
    // the key.
    QSignalSpy changes(s.w.ScrollBar1, &QScrollBar::valueChanged);
    QTest::keyClick(s.w.ScrollBar1, Qt::Key(key));
    QCOMPARE(s.w.ScrollBar1->value(), want);
    QCOMPARE(s.w.board().ScrollBar1.Position, want);
    // At an end the value stays and no signal may come. From 4 to 5, or with Home from 4 to 0,
    // there is one signal and not one per step.
    QCOMPARE(changes.size(), want == start ? 0 : 1);
    // The handler ran only on a change: "***" stays until the first one.
    QCOMPARE(s.w.Label3->text(), want == start ? captionBefore : QString::number(want));
    // The horizontal step is the negated speed: at 5 the picture is set to go 5 px left per tick.
    // No tick has run here that could have turned it round.
    QCOMPARE(s.w.board().dx, -want);
}

// Clicks the parts of the scroll bar where the current style draws them, so no pixel position is
// fixed in the test.
void VimbalTest::scrollBarMouse() {
    GameWindow s;
    QVERIFY(s.show());
    s.setSpeed(5);
    QScrollBar* bar = s.w.ScrollBar1;
    // The bar's own initStyleOption() is protected, so the option is filled by hand. Range, steps
    // and position must match the bar, or the style would compute other rectangles and the clicks
    // would hit the wrong part.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // Captures the option by reference, so each call uses the slider position set last.
    const auto centreOf = [&](QStyle::SubControl part) {
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    };
    // One step per click on an arrow or in the track, towards the click; never past the ends.
    const struct {
        QStyle::SubControl part;
        int want;
    } clicks[] = {{QStyle::SC_ScrollBarAddLine, 6}, {QStyle::SC_ScrollBarSubLine, 5},
                  {QStyle::SC_ScrollBarAddPage, 6}, {QStyle::SC_ScrollBarSubPage, 5}};
    for (const auto& click : clicks) {
        // The track areas on either side of the thumb change size as it moves, so the option takes
        // the new value before each click. The values run 5, 6, 5, 6, 5.
        option.sliderPosition = option.sliderValue = bar->value();
        QTest::mouseClick(s.handle(), Qt::LeftButton, {}, inWindow(s.w, bar, centreOf(click.part)));
        QCOMPARE(bar->value(), click.want);
        QCOMPARE(s.w.Label3->text(), QString::number(click.want));
    }
    QCOMPARE(QApplication::focusWidget(), bar);
    // The thumb's drag changes the speed as it goes, before the release.
    option.sliderPosition = option.sliderValue = bar->value();
    const QPoint thumb = inWindow(s.w, bar, centreOf(QStyle::SC_ScrollBarSlider));
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, thumb);
    // Moves by the whole width of the bar, further than the thumb can go, so the value must stop
    // at the maximum of 10.
    QTest::mouseMove(s.handle(), thumb + QPoint(bar->width(), 0));
    QCOMPARE(s.w.board().ScrollBar1.Position, 10);
    QCOMPARE(s.w.Label3->text(), QStringLiteral("10"));
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, thumb + QPoint(bar->width(), 0));
}

// Follows the timer through its states: armed at the start, running, asleep when nothing moves,
// and woken by a new speed. The first part fires the ticks by hand, the last one lets the event
// loop do it.
void VimbalTest::timerInterval() {
    Tvimbals w(nullptr, &TestTime::clock);
    QVERIFY(w.Timer1->isActive());
    QCOMPARE(w.Timer1->interval(), 100);  // the first tick 100 ms after the start
    QCOMPARE(w.Timer1->timerType(), Qt::PreciseTimer);
    QVERIFY(TimerProbe::tick(w));
    // board() keeps the interval that was asked for, 1, while the QTimer holds the one really
    // used, 10.
    QCOMPARE(w.board().Timer1.Interval, 1);
    QCOMPARE(w.Timer1->interval(), 10);  // a 1 ms request runs at 10 ms
    QVERIFY(TimerProbe::tick(w));
    QVERIFY2(!w.Timer1->isActive(), "a tick that changed nothing leaves the timer asleep");
    // A speed wakes it, and ticks really come from the timer once the loop runs.
    w.ScrollBar1->setValue(2);
    QVERIFY(w.Timer1->isActive());
    // The test clock stands still by itself, and a timer that fires would find no tick due. Moving
    // it 1000 ms on makes the real timeouts do some work.
    TestTime::now += 1000;
    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    QVERIFY(ticks.wait(1000));
    // The picture starts at 256 and first moves left, so any smaller value shows that a tick ran.
    QVERIFY(QTest::qWaitFor([&] { return w.board().Image1.Left < 256; }));
}

// Each row ends with a press on the picture; firstPressAt tells where an earlier one went, if
// there was one. The untouched caption is "00", so "0" in the first row shows that a click at
// speed 0 did write a score.
void VimbalTest::pictureClicks_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("firstPressAt");  // "none", "picture", "background", "panel"
    QTest::addColumn<bool>("quick");            // second press within the double-click time
    QTest::addColumn<QString>("want");
    QTest::newRow("single at speed 0") << 0 << "none" << false << "0";
    QTest::newRow("single at speed 5") << 5 << "none" << false << "1";
    QTest::newRow("two slow clicks") << 5 << "picture" << false << "2";
    QTest::newRow("double click scores one") << 5 << "picture" << true << "1";
    // The widget of the picture covers the whole play area, so a quick press beside the picture
    // and then one on it make a double click on the same widget, which does not score.
    QTest::newRow("after the background") << 5 << "background" << true << "00";
    // The panel is another widget, so the press on it does not pair with the next one, and the
    // click on the picture scores as a single one.
    QTest::newRow("after a panel") << 5 << "panel" << true << "1";
}

// Moves the picture next to Panel1, checks that each chosen point hits what it should, and then
// sends the presses with timestamps that make them a double click or not.
void VimbalTest::pictureClicks() {
    QFETCH(int, speed);
    QFETCH(QString, firstPressAt);
    QFETCH(bool, quick);
    QFETCH(QString, want);
    GameWindow s;
    QVERIFY(s.show());
    s.setSpeed(speed);
    // Take the picture where a panel lies next to it: its right edge under Panel1, so that
    // a press on the panel, on the background or on the picture can be a few pixels apart.
    QPoint onPicture = inWindow(s.w, s.w.Image1, s.w.Image1->place().topLeft() + QPoint(36, 46));
    QMap<QString, QPoint> first;
    if (speed > 0) {
        // Panel1 begins at x 656. With Left at 583 the last column of the picture, 73 px wide, is
        // 583 + 72 = 655, right beside it. The limit of 2000 ticks ends the loop if the picture
        // never gets there.
        for (int i = 0; i < 2000 && s.w.board().Image1.Left < 583; ++i) QVERIFY(s.tick());
        const Placed at = s.w.board().Image1;
        QVERIFY(at.Left >= 583);
        // The two presses lie 3 px apart in either case: 655 and 658 for the panel, Left + 1 and
        // Left - 2 for the background. That is near enough for a double click, so only the widget
        // hit and the time decide. No tick runs after this, so the position stays valid.
        onPicture = inWindow(s.w, s.w.ClientArea, {firstPressAt == "background" ? at.Left + 1 : 655, at.Top + 40});
        first = {{"picture", onPicture},
                 {"panel", inWindow(s.w, s.w.ClientArea, {658, at.Top + 40})},
                 {"background", inWindow(s.w, s.w.ClientArea, {at.Left - 2, at.Top + 40})}};
        QCOMPARE(s.w.ClientArea->childAt(s.w.ClientArea->mapFrom(&s.w, first.value("panel"))), s.w.Panel1);
        const QPoint background = s.w.ClientArea->mapFrom(&s.w, first.value("background"));
        QCOMPARE(s.w.ClientArea->childAt(background), s.w.Image1);
        // The background point hits the picture's widget but lies outside place(), the part where
        // the picture is drawn.
        QVERIFY(!s.w.Image1->place().contains(s.w.Image1->mapFrom(s.w.ClientArea, background)));
    }
    QCOMPARE(s.w.ClientArea->childAt(s.w.ClientArea->mapFrom(&s.w, onPicture)), s.w.Image1);
    QVERIFY(s.w.Image1->place().contains(s.w.Image1->mapFrom(&s.w, onPicture)));
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Jumps far past the time of any earlier press, so that the first one here cannot pair with
    // one from another test or row.
    ulong ms = s.clock.later();
    if (firstPressAt != "none") {
        clickAt(s.handle(), first.value(firstPressAt), ms);
        // 50 ms falls within the double-click time; the other branch lands 100 ms beyond it, for
        // instance at 500 ms when the interval is 400.
        ms += quick ? 50 : ulong(interval) + 100;
    }
    clickAt(s.handle(), onPicture, ms);
    QCOMPARE(s.w.Label9->text(), want);
}

// A click counts only if the release, too, falls on the picture. The first half lets go beside it,
// the second lets the picture move under a pointer that stays put.
void VimbalTest::releaseOutsideThePictureIsNoClick() {
    GameWindow s;
    QVERIFY(s.show());
    s.setSpeed(5);
    const QPoint centre = inWindow(s.w, s.w.Image1, s.w.Image1->place().topLeft() + QPoint(36, 46));
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, centre);
    // The press is at (36, 46) in a picture 73 px wide; 100 px further right is x 136, clearly
    // outside.
    QTest::mouseMove(s.handle(), centre + QPoint(100, 0));
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, centre + QPoint(100, 0));
    QCOMPARE(s.w.Label9->text(), QStringLiteral("00"));
    // The picture moves between press and release: the release counts where it is now.
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, centre);
    // Three ticks at speed 5 shift the picture by 15 px, so the pointer is then at (51, 61) within
    // its 73 by 93 px.
    QVERIFY(s.tick(3));  // 15 px up and left: the press point is still inside
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, centre);
    QCOMPARE(s.w.Label9->text(), QStringLiteral("1"));
}

// Any of these buttons can drag the paddle, with the same result.
void VimbalTest::paddleDrag_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

// Follows a drag with a tick in the middle of it. The paddle keeps its offset from the pointer:
// moved by (200, -60), it goes from (184, 472) to (384, 412).
void VimbalTest::paddleDrag() {
    QFETCH(int, button);
    GameWindow s;
    QVERIFY(s.show());
    const auto b = Qt::MouseButton(button);
    const QPoint grab = inWindow(s.w, s.w.Panel3, {10, 10});
    QTest::mousePress(s.handle(), b, {}, grab);
    QTest::mouseMove(s.handle(), grab + QPoint(200, -60));
    QVERIFY(s.w.Panel3->dragging());
    QCOMPARE(s.w.Panel3->pos(), QPoint(384, 412));
    QVERIFY(s.tick());  // ticks go on during the drag and put the paddle back on its row
    QCOMPARE(s.w.Panel3->pos(), QPoint(384, 472));
    // The move is measured from the press, not from where the tick left the paddle: 184 + 250 =
    // 434 and 472 - 70 = 402.
    QTest::mouseMove(s.handle(), grab + QPoint(250, -70));
    QCOMPARE(s.w.Panel3->pos(), QPoint(434, 402));
    QTest::mouseRelease(s.handle(), b, {}, grab + QPoint(250, -70));
    QVERIFY(!s.w.Panel3->dragging());
    // The release alone does not bring the paddle back to its row; the next tick does, and keeps
    // the new Left.
    QVERIFY(s.tick());
    QCOMPARE(s.w.board().Panel3.Left, 434);
    QCOMPARE(s.w.board().Panel3.Top, 472);
    QCOMPARE(s.w.Panel3->pos(), QPoint(434, 472));
}

void VimbalTest::paddleDragIsClampedToTheClientArea() {
    GameWindow s;
    QVERIFY(s.show());
    const QPoint grab = inWindow(s.w, s.w.Panel3, {10, 10});  // client (194, 482)
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, grab);
    // QtTest's own note on each event it sends outside the window, on every platform.
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Mouse event at .* occurs outside target window")));
    // Qt's grab sends moves from far outside the window; the pointer stops at the client edge.
    QTest::mouseMove(s.handle(), grab + QPoint(-5000, 3000));
    // The pointer is held to the client area, 0 to 1018 across and 0 to 505 down, but the paddle
    // is not: it keeps its offset to the pointer and ends at (-10, 495).
    QCOMPARE(s.w.Panel3->pos(), QPoint(184 - 194, 472 + (505 - 482)));
    QTest::mouseMove(s.handle(), grab + QPoint(5000, -5000));
    // At the opposite corner the pointer stops at (1018, 0), which puts the paddle at (1008, -10).
    QCOMPARE(s.w.Panel3->pos(), QPoint(184 + (1018 - 194), 472 - 482));
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, grab + QPoint(5000, -5000));
    // The board knows the new Left at once on release, without waiting for a tick.
    QCOMPARE(s.w.board().Panel3.Left, 184 + 1018 - 194);
}

// Counts the paddle's signals: a move with no button down gives mouseMoved, while a drag gives
// neither mouseMoved nor clicked.
void VimbalTest::paddleMovesRunTheRuleOnlyOutsideADrag() {
    GameWindow s;
    QVERIFY(s.show());
    QSignalSpy moves(s.w.Panel3, &Paddle::mouseMoved);
    QSignalSpy clicks(s.w.Panel3, &Paddle::clicked);
    const QPoint over = inWindow(s.w, s.w.Panel3, {20, 10});
    QTest::mouseMove(s.handle(), over);
    QTest::mouseMove(s.handle(), over + QPoint(5, 0));
    QCOMPARE(moves.size(), 2);
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, over + QPoint(5, 0));
    QTest::mouseMove(s.handle(), over + QPoint(30, 0));
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, over + QPoint(30, 0));
    QCOMPARE(moves.size(), 2);   // the drag's moves run no rule
    QCOMPARE(clicks.size(), 0);  // and its release is no click
}

// Escape puts the paddle back where the drag began, although the button is still down. The release
// that follows is then an ordinary click.
void VimbalTest::escapeCancelsTheDragAndLetsTheClickThrough() {
    GameWindow s;
    QVERIFY(s.show());
    QSignalSpy clicks(s.w.Panel3, &Paddle::clicked);
    const QPoint grab = inWindow(s.w, s.w.Panel3, {10, 10});
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(s.handle(), grab + QPoint(120, 0));
    QCOMPARE(s.w.Panel3->pos(), QPoint(304, 472));
    QCOMPARE(QApplication::focusWidget(), s.w.ScrollBar1);  // the drag takes no focus
    QTest::keyClick(s.handle(), Qt::Key_Escape);  // as the keyboard sends it, through the window
    QCOMPARE(s.w.Panel3->pos(), QPoint(184, 472));
    QVERIFY(!s.w.Panel3->dragging());
    // The pointer returns to the point of the press first, so that the release falls on the paddle
    // in its old place.
    QTest::mouseMove(s.handle(), grab);
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, grab);
    QCOMPARE(clicks.size(), 1);
}

// Checks what moving the mouse over the paddle does to a picture low in the play area: its Top is
// set to 404 and its vertical direction turns.
void VimbalTest::paddleRuleFromTheMouse() {
    GameWindow s;
    QVERIFY(s.show());
    // Put the paddle under the picture's way down, at speed 10, and tick until it is held.
    const QPoint grab = inWindow(s.w, s.w.Panel3, {10, 10});
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, grab);
    // 216 px to the right takes the paddle from 184 to 400.
    QTest::mouseMove(s.handle(), grab + QPoint(216, 0));
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, grab + QPoint(216, 0));
    QCOMPARE(s.w.board().Panel3.Left, 400);
    s.setSpeed(10);
    for (int i = 0; i < 500 && s.w.board().Image1.Top <= 380; ++i) QVERIFY(s.tick());
    QVERIFY(s.w.board().Image1.Top > 380);
    const std::int32_t L = s.w.board().Image1.Left;
    // Drag the paddle to exactly one reach right of the picture, then move over it.
    const QPoint from = inWindow(s.w, s.w.Panel3, {10, 10});
    // The grab point was worked out again, as the paddle has moved since the first drag. It stands
    // at 400, so a shift of L + 100 - 400 brings it to L + 100. No tick runs meanwhile, and L
    // stays the picture's Left.
    QTest::mousePress(s.handle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(s.handle(), from + QPoint(L + 100 - 400, 0));
    QTest::mouseRelease(s.handle(), Qt::LeftButton, {}, from + QPoint(L + 100 - 400, 0));
    QCOMPARE(s.w.board().Panel3.Left, L + 100);
    const std::int32_t dyBefore = s.w.board().dy;
    // No button is down, so this is a plain move over the paddle and not a drag.
    QTest::mouseMove(s.handle(), inWindow(s.w, s.w.Panel3, {40, 10}));
    QCOMPARE(s.w.board().Image1.Top, 404);
    QCOMPARE(s.w.Image1->place().top(), 404);
    QCOMPARE(s.w.board().dy, -dyBefore);
    // One pixel further, so that it is a new move with the picture still in reach.
    QTest::mouseMove(s.handle(), inWindow(s.w, s.w.Panel3, {41, 10}));
    QCOMPARE(s.w.board().dy, dyBefore);  // each move that meets the rule turns it again
}

// The four ways through the Quitter action end the loop with status 1; closing the window ends it
// with 0.
void VimbalTest::exitStatus_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::newRow("menu item") << "menu" << 1;
    QTest::newRow("Ctrl+Q") << "ctrl+q" << 1;
    QTest::newRow("Ctrl+Q from a memo") << "ctrl+q memo" << 1;
    QTest::newRow("Alt+Q") << "alt+q" << 1;
    QTest::newRow("close") << "close" << 0;
}

void VimbalTest::exitStatus() {
    QFETCH(QString, how);
    QFETCH(int, status);
    GameWindow s;
    QVERIFY(s.show());
    const QString memoTextBefore = s.w.Memo1->toPlainText();
    // The action runs from inside the event loop, as a player's input would. If it ends nothing,
    // the loop returns 99 after a while, which matches no row and fails the comparison instead of
    // hanging the test.
    const int ended = exitStatusAfter([&] {
        if (how == "menu") {
            s.w.arreter->trigger();
        } else if (how == "ctrl+q") {
            QTest::keyClick(s.handle(), Qt::Key_Q, Qt::ControlModifier);
        } else if (how == "ctrl+q memo") {
            // The memo takes the focus first, since an editor is the place where the key might be
            // handled as text input.
            s.w.Memo1->setFocus();
            QTest::keyClick(s.handle(), Qt::Key_Q, Qt::ControlModifier);
        } else if (how == "alt+q") {
            // Alt+Q comes from the mnemonic in "&Quitter", not from the shortcut.
            QTest::keyClick(s.handle(), Qt::Key_Q, Qt::AltModifier);
        } else {
            s.w.close();
        }
    });
    QCOMPARE(ended, status);
    QCOMPARE(s.w.Memo1->toPlainText(), memoTextBefore);  // the key went no further
}

void VimbalTest::builtInIcons_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("48") << 48;
    QTest::newRow("128") << 128;
}

// The window's icons are built-in plain bitmaps, read without a decoder library; they must stay
// pixel for pixel the PNG icons the desktop shows, alpha included.
void VimbalTest::builtInIcons() {
    QFETCH(int, size);
    const Tvimbals w;
    // The exact size has to be there: otherwise the icon could hand out another bitmap scaled
    // down, and the comparison would no longer be pixel for pixel.
    QVERIFY(w.windowIcon().availableSizes().contains(QSize(size, size)));
    // A device pixel ratio of 1.0 asks for just size by size pixels, whatever the scaling of the
    // screen.
    const QImage shown = w.windowIcon().pixmap(QSize(size, size), 1.0).toImage();
    const QImage packaged(QStringLiteral(ZIRUDED_ICON_DIR "/%1.png").arg(size));
    // A file that cannot be read gives a null image, so a wrong icon directory is reported here
    // and not as a difference between pictures.
    QVERIFY(!packaged.isNull());
    QVERIFY(shown.hasAlphaChannel());
    // Both go into the same format first, as images in different formats do not compare by their
    // pixels alone. With premultiplied alpha, fully transparent pixels are equal whatever colour
    // they had.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             packaged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

ZIRUDED_WINDOW_TEST_MAIN(VimbalTest)
#include "vimbal_test.moc"
