// Start-up: Qt's platform, the application, the main window (its timer, then the game's start
// values), the help window, both shown in the window policy's order, and the event loop.
#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <optional>

#include "aide1.h"
#include "application.h"
#include "vimbal.h"
#include "windowing.h"
#include "windowpolicy.h"

namespace {

// Qt draws only on screens of 15 bits or more (thousands of colours): on an 8-bit screen every
// paint fails, warns, and leaves the window black. Its own status, not 1 ("Quitter"); both
// manual pages name it.
constexpr int kLeastDepth = 15;
constexpr int kExitScreenTooFewColours = 3;

// Whether the game can draw on the primary screen; says why not in one line on stderr.
bool screenCanShowTheGame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen ? screen->depth() : kLeastDepth;  // Qt always has one, a stand-in at least
    if (depth >= kLeastDepth) return true;
    std::fprintf(stderr, "ziruded: this screen has %d-bit colour; the game needs %d-bit colour or more\n", depth,
                 kLeastDepth);
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    ziruded::chooseQtPlatform();
    // Qt's own event loop costs some 4 % fewer instructions per tick than GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");

    QApplication app(argc, argv);
    if (!screenCanShowTheGame()) return kExitScreenTooFewColours;  // before any window is made
    ziruded::setUpApplication(app);

    ziruded::Tvimbals ziruded;
    std::optional<ziruded::Tpourlaide> pourlaide;
    ziruded::windowPolicy().showAtStart(ziruded, [&ziruded, &pourlaide]() -> ziruded::OwnedWindow& {
        pourlaide.emplace();
        pourlaide->setOwner(&ziruded);
        ziruded.setHelpWindow(&*pourlaide);
        return pourlaide->owned();
    });
    return QApplication::exec();
}
