// The game's main window alone, at the speed given (0 to 10), for measuring the tick path where
// no input can reach it (a headless Wayland compositor has no seat). Ends on SIGTERM.
//
//   speed_window [SPEED]
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "application.h"
#include "speedbar.h"
#include "vimbal.h"

namespace {

int quitPipe[2];

void onTerm(int) {
    const char byte = 0;
    static_cast<void>(write(quitPipe[1], &byte, 1));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");  // as the game does
    QApplication app(argc, argv);
    ziruded::setUpApplication(app);
    if (pipe(quitPipe) != 0) return 2;
    QSocketNotifier quit(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QApplication::quit);
    std::signal(SIGTERM, onTerm);

    ziruded::Tvimbals window;
    window.show();
    window.ScrollBar1->setValue(argc > 1 ? std::atoi(argv[1]) : 10);
    return app.exec();
}
