/*
 * Runs the main window: it builds the controls, turns their signals into rules applied to one
 * shared board, and copies the board back to the screen. An input goes through onInput, which has
 * the pacing object apply the rule, shows the board and arms the timer; a timer shot goes through
 * Timer1Timer in the same way without a rule. The timer is single-shot, so both paths end in
 * armTimer. Exposure and minimising reach followExposure, which tells the pacing object whether
 * the window can be seen. Native-window events come in through eventFilter, installed from event()
 * and setHelpWindow.
 */
#include "vimbal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <limits>

#include "aide1.h"
#include "looks.h"
#include "memo.h"
#include "paddle.h"
#include "panel.h"
#include "picture.h"
#include "rules.h"
#include "speedbar.h"
#include "windowpolicy.h"

namespace ziruded {

namespace {

constexpr QSize kClientSize(1019, 506);
constexpr QRect kPlayArea(0, 0, 656, 472);  // what the panels leave of the client area

QLabel* makeLabel(QWidget* parent, QPoint topLeft, const QFont& font, QRgb background, QRgb text,
                  const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    label->setPalette(pal);
    // Without this Qt leaves the label's background unpainted and the Window colour above has no
    // effect.
    label->setAutoFillBackground(true);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

void setTextColour(QWidget* widget, QRgb colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

QPoint topLeftOf(const Placed& p) { return {p.Left, p.Top}; }

// A label sizes itself to its text and keeps its left edge.
// Captions are plain ASCII: compared without a copy, as this runs on every tick.
void setCaption(QLabel* label, const std::string& caption) {
    const QLatin1StringView text(caption.data(), static_cast<qsizetype>(caption.size()));
    // An unchanged caption costs neither a new size nor a repaint.
    if (label->text() == text) return;
    label->setText(text);
    label->adjustSize();
}

}  // namespace

std::int64_t Tvimbals::steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The board comes before the pacing object among the members, so it is constructed when pacing_
// reads its timer interval. Order matters in the body too: controls are made before they are
// connected, and siblings made later lie above earlier ones, which puts Panel3 over Panel2 where
// they overlap.
Tvimbals::Tvimbals(QWidget* parent, Clock clock)
    : QMainWindow(parent), clock_(clock), pacing_(clock(), board_.Timer1.Interval) {
    using namespace looks;
    setObjectName(QStringLiteral("ziruded"));
    setWindowTitle(QStringLiteral("ziruded"));
    // With CustomizeWindowHint the frame is asked for just the hints listed: a title, a system
    // menu and a close button, no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(defaultFont());

    ClientArea = new QWidget(this);
    ClientArea->setFixedSize(kClientSize);
    QPalette white = ClientArea->palette();
    white.setColor(QPalette::Window, kWhite);
    ClientArea->setPalette(white);
    ClientArea->setAutoFillBackground(true);
    setCentralWidget(ClientArea);

    Image1 = new Picture(ClientArea, kPlayArea, {board_.Image1.Left, board_.Image1.Top, 73, 93},
                         QStringLiteral(":/angel.bmp"));
    Panel1 = new Panel(ClientArea, {656, 0, 145, 473}, QColor(kAqua));
    Label3 = makeLabel(Panel1, {56, 104}, sansFont(16, true), kAqua, kBlack, QStringLiteral("***"));
    Label6 = makeLabel(Panel1, {8, 8}, sansFont(16), kAqua, kBlack, QStringLiteral("Vitesse de la boule"));
    Label7 = makeLabel(Panel1, {24, 40}, font(), kAqua, kBlack, QStringLiteral("Cliquez sur les flèches"));
    Label8 = makeLabel(Panel1, {8, 136}, sansFont(19, true), kAqua, kBlue, QStringLiteral("Points gagnés"));
    Label9 = makeLabel(Panel1, {56, 168}, sansFont(16, true), kAqua, kBlue, QStringLiteral("00"));
    Label14 = makeLabel(Panel1, {8, 88}, font(), kAqua, kBlack,
                        QStringLiteral("0  1  2  3  4  5  6  7  8  9  10"));
    ScrollBar1 = new SpeedBar(Panel1, {0, 64, 145, 17}, kSpeedMin, kSpeedMax);
    Memo1 = makeMemo(Panel1, {16, 200, 121, 65}, QColor(kLime),
                     {QStringLiteral("Si vous arrêtez l'ange à "), QStringLiteral("la vitesse 0 les points "),
                      QStringLiteral("gagnés reviendront à "), QStringLiteral("zéro en cliquant dessus.")});
    Panel2 = new Panel(ClientArea, {0, 472, 801, 33}, palette().color(QPalette::Button));
    Panel3 = new Paddle(ClientArea, {board_.Panel3.Left, board_.Panel3.Top, 89, 33}, QColor(kNavy));
    Memo2 = makeMemo(ClientArea, {808, 8, 201, 449}, palette().color(QPalette::Base),
                     {QStringLiteral("Il faut d'abord cliquer "), QStringLiteral("sur les flèches (de 0 à "),
                      QStringLiteral("10) pour indiquer "), QStringLiteral("à l'image la vitesse de "),
                      QStringLiteral("celle-ci."), QStringLiteral("Le jeu consiste à cliquer "),
                      QStringLiteral("sur l'ange qui bouge "), QStringLiteral("pour gagner des points."),
                      QStringLiteral("Les points gagnés sont "), QStringLiteral("indépendants d'un autre "),
                      QStringLiteral("jeu."), QString(), QStringLiteral("Le rectangle du bas "),
                      QStringLiteral("permet de garder "), QStringLiteral("l'image en bas tant qu'il "),
                      QStringLiteral("reste en dessous:"), QStringLiteral("ce qui permet "),
                      QStringLiteral("d'augmenter le clic sur "), QStringLiteral("l'image pour y gagner "),
                      QStringLiteral("plus de points.")});
    Memo2->setFont(sansFont(16, true));
    setTextColour(Memo2, kBlue);

    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);
    arreter = MainMenu1->addAction(QStringLiteral("&Quitter"));
    arreter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    arreter->setShortcutContext(Qt::ApplicationShortcut);
    Aide = MainMenu1->addAction(QStringLiteral("&Aide"));

    describeForScreenReaders();

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setSingleShot(true);  // armed anew for each tick that falls due
    connect(Timer1, &QTimer::timeout, this, &Tvimbals::Timer1Timer);
    armTimer();

    connect(ScrollBar1, &QScrollBar::valueChanged, this, &Tvimbals::ScrollBar1Change);
    connect(Image1, &Picture::clicked, this, &Tvimbals::Image1Click);
    connect(Panel3, &Paddle::pressed, this, &Tvimbals::panel3mousedown);
    // The paddle reports where the drag takes it; the board records the place after the ticks due
    // before the move, and showBoard moves the widget if it is not there yet.
    connect(Panel3, &Paddle::dragMovedTo, this, [this](QPoint topLeft) {
        onInput([topLeft](Board& b) { b.Panel3 = {topLeft.x(), topLeft.y()}; });
    });
    connect(Panel3, &Paddle::mouseMoved, this, &Tvimbals::mousemove);
    connect(Panel3, &Paddle::clicked, this, &Tvimbals::mouseclick);
    connect(arreter, &QAction::triggered, this, &Tvimbals::arreterClick);
    connect(Aide, &QAction::triggered, this, &Tvimbals::AideClick);

    FormCreate();

    setTabOrder(ScrollBar1, Memo1);
    setTabOrder(Memo1, Memo2);
    ScrollBar1->setFocus();
    // The window takes its size from the layout, that is from the fixed client area and the menu
    // bar, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tvimbals::~Tvimbals() = default;

void Tvimbals::describeForScreenReaders() {
    Image1->setAccessibleName(QStringLiteral("l'ange"));
    Image1->setAccessibleDescription(QStringLiteral("L'ange qui rebondit : cliquez dessus pour gagner un point."));
    Panel3->setAccessibleName(QStringLiteral("la raquette"));
    Panel3->setAccessibleDescription(
        QStringLiteral("Faites-la glisser le long du bas pour retenir l'ange sur la ligne du bas."));
    ScrollBar1->setAccessibleName(QStringLiteral("Vitesse de la boule"));
    Label3->setAccessibleDescription(QStringLiteral("vitesse"));
    Label9->setAccessibleDescription(QStringLiteral("points gagnés"));
    Memo1->setAccessibleName(QStringLiteral("Remarque"));
    Memo2->setAccessibleName(QStringLiteral("Règle du jeu"));
}

void Tvimbals::showCentred() { windowPolicy().showCentred(*this); }

void Tvimbals::showBoard() {
    Image1->moveTo(topLeftOf(board_.Image1));
    if (Panel3->pos() != topLeftOf(board_.Panel3)) Panel3->move(topLeftOf(board_.Panel3));
    setCaption(Label3, board_.Label3.Caption);
    setCaption(Label9, board_.Label9.Caption);
}

void Tvimbals::armTimer() {
    const auto at = pacing_.wakeAt();
    if (!at) {
        Timer1->stop();
        return;
    }
    // An overdue tick waits 0 and fires on a coming turn of the event loop; the upper bound is
    // what QTimer's int can hold. With a tick due at 1040, a clock of 1000 gives 40 and one of
    // 1050 gives 0.
    const std::int64_t wait = std::clamp<std::int64_t>(*at - clock_(), 0, std::numeric_limits<int>::max());
    Timer1->start(static_cast<int>(wait));
}

// RULE takes the board by reference, as a lambda or a free rule function. Its changes reach the
// screen only through showBoard, and the timer is armed last because the rule may change when the
// next tick falls due.
template <typename Rule>
void Tvimbals::onInput(Rule rule) {
    pacing_.onInput(board_, clock_(), rule);
    showBoard();
    armTimer();
}

void Tvimbals::followExposure() {
    // Only this window shows what a tick changes. Minimised counts as unseen: mutter keeps a
    // minimised window mapped and exposed.
    const bool seen = windowHandle() && windowHandle()->isExposed() && !isMinimized();
    // Both expose events and state changes lead here; only a real change goes further, so one
    // return to sight catches up the ticks once.
    if (seen == pacing_.seen()) return;
    // Shown again: the ticks due meanwhile first, then the paint that follows this exposure.
    pacing_.setSeen(board_, seen, clock_());
    if (seen) showBoard();
    armTimer();
}

// The qualified name is needed: inside the class a plain FormCreate would name this member and not
// the rule.
void Tvimbals::FormCreate() { ziruded::FormCreate(board_); }

void Tvimbals::ScrollBar1Change() {
    onInput([position = ScrollBar1->value()](Board& b) {
        b.ScrollBar1.Position = position;
        ziruded::ScrollBar1Change(b);
    });
}

void Tvimbals::Timer1Timer() {
    // True from onTimer means the board is to be shown. The timer is armed either way, since a
    // single shot leaves nothing running, even when it fired before the tick was due.
    if (pacing_.onTimer(board_, clock_())) showBoard();
    armTimer();
}

void Tvimbals::Image1Click() { onInput(ziruded::Image1Click); }

// Starts the drag only; the board learns of the movement from dragMovedTo.
void Tvimbals::panel3mousedown() { Panel3->beginMoveDrag(); }

void Tvimbals::mousemove() { onInput(ziruded::mousemove); }

void Tvimbals::mouseclick() { onInput(ziruded::mouseclick); }

// The exit code tells the two ways out apart: 1 from the menu item, 0 from closing the window.
void Tvimbals::arreterClick() { QCoreApplication::exit(1); }

// HELP must not be null, as its native window is reached at once. helpWindow_ is a QPointer, which
// turns null by itself when the help window is destroyed, so later uses only test it.
void Tvimbals::setHelpWindow(Tpourlaide* help) {
    helpWindow_ = help;
    // Its native window, made now: its presses end a double click begun on the play area.
    help->owned().handle().installEventFilter(this);
}

void Tvimbals::AideClick() {
    if (helpWindow_) helpWindow_->showCentred();  // shows, raises and activates it where it was
}

// Only observes: whatever the case, the event goes on to the base class. Presses count from both
// windows, exposes from this one alone.
bool Tvimbals::eventFilter(QObject* watched, QEvent* event) {
    const bool ownWindow = watched == static_cast<QObject*>(windowHandle());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        notePress(static_cast<const QMouseEvent&>(*event), ownWindow);
        break;
    case QEvent::Expose:
        if (ownWindow) aboutToBeShown();
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tvimbals::notePress(const QMouseEvent& press, bool onThisWindow) {
    // Every press reaches its window once as a press (a double click's second press is then sent
    // again as a double click), before any widget sees it: note where it lands.
    const QWidget* target = onThisWindow ? childAt(mapFromGlobal(press.globalPosition().toPoint())) : nullptr;
    // Image1 gets the answer for the previous press before the field takes this one, so the order
    // matters. Starting from false, two presses on the play area hand over false, then true; a
    // press on the help window in between makes the second false again.
    Image1->setPairedWithPlayArea(lastPressOnPlayArea_);
    lastPressOnPlayArea_ = target == ClientArea || target == Image1;
}

void Tvimbals::aboutToBeShown() {
    followExposure();
}

// A native window made anew brings another WinIdChange, and the filter is then installed on the
// new one.
bool Tvimbals::event(QEvent* event) {
    // Made when first shown: not earlier, KWin then places the frame before it is centred.
    if (event->type() == QEvent::WinIdChange && windowHandle()) windowHandle()->installEventFilter(this);
    return QMainWindow::event(event);
}

void Tvimbals::changeEvent(QEvent* event) {
    // Minimised or restored, handled here alone and in this order: first the help window goes
    // out of sight with this one or comes back with it, then the game sleeps, or wakes and runs
    // the ticks due before the board shows.
    if (event->type() == QEvent::WindowStateChange) {
        if (helpWindow_) helpWindow_->followOwner();
        followExposure();
    }
    QMainWindow::changeEvent(event);
}

void Tvimbals::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the game, whatever other window is open.
    event->accept();
    QCoreApplication::exit(0);
}

}  // namespace ziruded
