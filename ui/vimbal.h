#pragma once
// The main window: its controls, menu and timer, and the binding of their events to the rules.

#include <QMainWindow>
#include <QPointer>

#include "board.h"
#include "pacing.h"

class QAction;
class QLabel;
class QMenuBar;
class QMouseEvent;
class QPlainTextEdit;
class QTimer;

namespace ziruded {

class Paddle;
class Panel;
class Picture;
class SpeedBar;
class Tpourlaide;

namespace testing {
struct TimerProbe;
}

class Tvimbals : public QMainWindow {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock; the window tests set their own.
    using Clock = std::int64_t (*)();
    static std::int64_t steadyMs();

    explicit Tvimbals(QWidget* parent = nullptr, Clock clock = &Tvimbals::steadyMs);
    ~Tvimbals() override;

    // The help window that the "Aide" item shows and that goes and comes back with this one
    // (changeEvent); the window does not own it.
    void setHelpWindow(Tpourlaide* help);

    // Shows the window at its size, centred on the screen and active, as the window policy
    // lets the game.
    void showCentred();

    const Board& board() const { return board_; }

    // Controls, in creation order.
    QWidget* ClientArea;
    Picture* Image1;
    Panel* Panel1;
    QLabel* Label3;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label14;
    SpeedBar* ScrollBar1;
    QPlainTextEdit* Memo1;
    Panel* Panel2;
    Paddle* Panel3;
    QPlainTextEdit* Memo2;
    QMenuBar* MainMenu1;
    QAction* arreter;
    QAction* Aide;
    QTimer* Timer1;

protected:
    // The game's own windows' presses and exposes, before Qt handles them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window tests fire the timer at their clock's time, as the timer itself does.
    friend struct testing::TimerProbe;

    // Event handlers, run by the controls' signals.
    void FormCreate();
    void ScrollBar1Change();
    // The timer fired: runs the tick due, if it is due.
    void Timer1Timer();
    void Image1Click();
    void panel3mousedown();
    void mousemove();
    void mouseclick();
    void arreterClick();
    void AideClick();

    void describeForScreenReaders();
    // Puts on screen what the last handler changed on the board, and nothing else.
    void showBoard();
    // An input: the ticks due before it, its rule on the board, the board shown, the timer armed.
    template <typename Rule>
    void onInput(Rule rule);
    // Arms the timer for the tick due next, or stops it when none is to run.
    void armTimer();
    // Whether this window is in sight: exposed and not minimised; runs the ticks due when it shows again.
    void followExposure();
    // The event filter's jobs.
    // Pairs double clicks: notes whether PRESS, on this window or another of the game's, lands
    // on the play area.
    void notePress(const QMouseEvent& press, bool onThisWindow);
    // This window is about to be shown from Qt's image of it: the board first.
    void aboutToBeShown();

    Board board_;
    Clock clock_;
    Pacing pacing_;
    QPointer<Tpourlaide> helpWindow_;
    bool lastPressOnPlayArea_ = false;
};

}  // namespace ziruded
