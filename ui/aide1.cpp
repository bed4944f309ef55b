/*
 * Builds the help window, a fixed-size aqua widget with a read-only text box and one button
 * beneath it. The constructor registers the window with the window policy and keeps the object it
 * gets back in owned_. Showing, hiding and following the main window are all forwarded to that
 * object. The button and a close request both end in hideAndHandBack(), so the same widget can be
 * shown again later.
 */
#include "aide1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "looks.h"
#include "memo.h"
#include "windowpolicy.h"

namespace ziruded {

namespace {
// The button ends at y = 240 + 33 = 273, which leaves 9 pixels below it.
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
    // Before the native window is made: the policy sets what Qt reads then.
    owned_ = windowPolicy().keep(*this);

    Button1 = new QPushButton(QStringLiteral("Quitter"), this);
    Button1->setGeometry(232, 240, 113, 33);
    Button1->setFont(sansFont(19, true));
    Button1->setAutoDefault(false);

    // The white comes from the application's palette; this window's own palette changes just the
    // Window role, to aqua.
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
    // Set while the window is still hidden: Qt remembers it and gives the button the keyboard once
    // the window becomes active.
    Button1->setFocus();
}

void Tpourlaide::setOwner(QWidget* window) { owned_->setOwner(window); }

void Tpourlaide::showCentred() { owned_->showInFront(); }

void Tpourlaide::showUnderOwner() { owned_->showUnderOwner(); }

void Tpourlaide::followOwner() { owned_->followOwner(); }

void Tpourlaide::Button1Click() { owned_->hideAndHandBack(); }

// Ignoring the event keeps Qt from closing the window itself, so hiding is left to owned_, as for
// the button.
void Tpourlaide::closeEvent(QCloseEvent* event) {
    // Closed by any means, it only hides; the game goes on.
    event->ignore();
    owned_->hideAndHandBack();
}

}  // namespace ziruded
