/*
 * Picks the window policy from the platform Qt runs on, once per application, and lets keepers
 * reach their widget through QObject parentage.
 */
#include "windowpolicy.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "plainpolicy.h"
#include "waylandhide.h"
#include "windowing.h"
#include "x11policy.h"

namespace ziruded {

OwnedWindow::OwnedWindow(QWidget& window) : QObject(&window) {}

QWidget& OwnedWindow::window() const { return *static_cast<QWidget*>(parent()); }

QWindow& OwnedWindow::handle() const {
    // Called for its side effect: windowHandle() may be null until the native window exists.
    window().winId();
    return *window().windowHandle();
}

WindowPolicy& windowPolicy() {
    // Goes null when the application deletes the policy, where a plain pointer would dangle.
    static QPointer<WindowPolicy> policy;
    if (policy) return *policy;
    switch (windowSystem()) {
    case WindowSystem::X11: policy = new X11WindowPolicy(qGuiApp); break;
    case WindowSystem::Wayland:
        policy = new PlainWindowPolicy(qGuiApp, PlainWindowPolicy::Placing::ByTheCompositor);
        break;
    case WindowSystem::Other: policy = new PlainWindowPolicy(qGuiApp, PlainWindowPolicy::Placing::ByTheGame); break;
    }
    return *policy;
}

void setUpWindowSystem(QApplication& app) {
    windowPolicy();
    // A native window created earlier would miss the event filter installed here.
    settleFramesBeforeHiding(app);
    finishReadsBeforeExit(app);
}

}  // namespace ziruded
