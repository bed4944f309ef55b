#include "aide1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>
#include <utility>

#include "looks.h"
#include "memo.h"
#include "windowing.h"

namespace ziruded {

namespace {
constexpr QSize kClientSize(621, 282);
}

Tpourlaide::Tpourlaide(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    using namespace looks;
    setObjectName(QStringLiteral("pourlaide"));
    setWindowTitle(QStringLiteral("Aide"));
    setFixedSize(kClientSize);
    setFont(defaultFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kAqua);
    setPalette(pal);
    setAutoFillBackground(true);
    // Mapped, it asks for no activation (_NET_WM_USER_TIME 0): shown with the owner restored, it
    // leaves the owner active; shown by its menu item, it is activated on purpose. Read by Qt
    // when it makes the native window, so set before. X11 only: there it is the program's to ask.
    if (gameActivatesWindows()) setAttribute(Qt::WA_ShowWithoutActivating);
    // Made before it is placed, it is moved while unmapped: Qt may be left with the place of the
    // window manager's frame before its move (openbox).
    tellQtWhereMapped(this);

    Button1 = new QPushButton(QStringLiteral("Quitter"), this);
    Button1->setGeometry(232, 240, 113, 33);
    Button1->setFont(sansFont(19, true));
    Button1->setAutoDefault(false);

    Memo1 = makeMemo(this, {24, 8, 569, 185}, QApplication::palette().color(QPalette::Base),
                     {QStringLiteral("Il faut d'abord cliquer sur les flèches (de 0 à 10) pour indiquer "),
                      QStringLiteral("à l'image la vitesse de celle-ci."),
                      QStringLiteral("Le jeu consiste à cliquer sur l'ange qui bouge pour gagner des points."),
                      QStringLiteral("Les points gagnés sont indépendants d'un autre jeu."),
                      QString(),
                      QStringLiteral("Le rectangle du bas permet de garder l'image en bas tant qu'il reste en "),
                      QStringLiteral("dessous:"),
                      QStringLiteral("ce qui permet d'augmenter le clic sur l'image pour y gagner plus de points.")});
    Memo1->setFont(serifFont(19));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::StrongFocus);  // read-only text still takes the focus, as a tab stop
    Memo1->setAccessibleName(QStringLiteral("Aide"));

    connect(Button1, &QPushButton::clicked, this, &Tpourlaide::Button1Click);
    setTabOrder(Button1, Memo1);
    Button1->setFocus();
}

void Tpourlaide::setOwner(QWidget* window) {
    owner_ = window;
    if (!owner_) return;
    watchWorkspace(this, owner_, [this] { followOwnerToWorkspace(); });
    watchStacking(this, owner_, [this](bool above) { aboveOwner_ = above; });
    keepWindowManagerStatesFromQt(this);
}

void Tpourlaide::showCentred() {
    if (!gameActivatesWindows()) {
        // There only a newly mapped window comes to the front and takes the activation.
        if (isVisible()) hide();
        show();
        return;
    }
    placeOnce();
    show();
    raise();
    activateWindow();
}

void Tpourlaide::showUnderOwner() {
    if (!gameStacksWindows() || !owner_) {
        show();
        return;
    }
    // Mapped without taking the activation (see the constructor), then put under the owner once
    // mapped.
    placeOnce();
    restackTo_ = Back::BelowOwner;
    winId();
    windowHandle()->installEventFilter(this);
    show();
}

void Tpourlaide::placeOnce() {
    if (placed_) return;
    const QRect available = screen()->availableGeometry();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), available));
    placed_ = true;
}

void Tpourlaide::Button1Click() { hideAndHandBack(); }

void Tpourlaide::closeEvent(QCloseEvent* event) {
    // Closed by any means, it only hides; the game goes on.
    event->ignore();
    hideAndHandBack();
}

void Tpourlaide::showEvent(QShowEvent* event) {
    // Shown by the program (not restored by the platform), before the window manager maps it:
    // what it forgot of the window when it was hidden.
    if (!event->spontaneous()) {
        skipTaskbarAndPager(this);
        if (owner_) putOnWorkspaceOf(this, owner_);
    }
    QWidget::showEvent(event);
}

bool Tpourlaide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() &&
        restackTo_ != Back::None) {
        // The window manager mapped it as a window that did not take the activation: on top, or
        // just below the active window and asking for attention (mutter, KWin).
        restack(std::exchange(restackTo_, Back::None) == Back::AboveOwner);
        stopDemandingAttention(this);
    }
    return QWidget::eventFilter(watched, event);
}

void Tpourlaide::followOwner() {
    // A Wayland client is told neither that the compositor minimised its window nor that it
    // restored it.
    if (!owner_ || !gameToldOfMinimise()) return;
    if (owner_->isMinimized()) {
        if (!isVisible()) return;  // hidden by its button, or already gone with the owner
        back_ = aboveOwner_ ? Back::AboveOwner : Back::BelowOwner;
        restackTo_ = Back::None;
        hide();
        return;
    }
    if (back_ == Back::None || isVisible()) return;
    restackTo_ = std::exchange(back_, Back::None);
    // Shown without taking the activation from the owner (see the constructor), then put back
    // in place once mapped.
    windowHandle()->installEventFilter(this);
    show();
}

void Tpourlaide::followOwnerToWorkspace() {
    // Hidden, it is shown on the owner's workspace (showEvent).
    if (!isVisible() || !owner_) return;
    // Window managers raise a window they move (openbox, KWin): the order from before the move.
    const bool above = aboveOwner_;
    putOnWorkspaceOf(this, owner_);
    restack(above);
}

void Tpourlaide::restack(bool aboveOwner) {
    if (!owner_) return;
    if (aboveOwner)
        raise();
    else
        owner_->raise();
}

void Tpourlaide::hideAndHandBack() {
    const bool wasActive = isActiveWindow();
    hide();
    if (wasActive && owner_ && owner_->isVisible() && gameActivatesWindows()) owner_->activateWindow();
}

}  // namespace ziruded
