// The help window on a bare X server with no window manager: what it asks the window manager
// at each show.
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "aide1.h"
#include "x11.h"
#include "x11_probe.h"

using namespace ziruded;
using namespace ziruded::x11probe;

class HelpX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpWindowSkipsTaskbarOnEveryShow();
};

void HelpX11Test::initTestCase() {
    if (!x11::connection()) QSKIP("needs Qt's xcb platform and an X server");
}

void HelpX11Test::helpWindowSkipsTaskbarOnEveryShow() {
    const x11::Atoms* a = x11::atoms();
    Tpourlaide help;
    help.setWindowFlag(Qt::WindowStaysOnTopHint);  // a state of Qt's own, added at the map
    for (const char* when : {"first show", "shown again"}) {
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        const auto states = values32(idOf(help), a->ewmh._NET_WM_STATE, XCB_ATOM_ATOM);
        for (const xcb_atom_t state : {a->ewmh._NET_WM_STATE_SKIP_TASKBAR, a->ewmh._NET_WM_STATE_SKIP_PAGER,
                                       a->ewmh._NET_WM_STATE_ABOVE})
            QVERIFY2(std::count(states.begin(), states.end(), state) == 1, when);
        help.hide();
        QVERIFY(QTest::qWaitFor([&] { return !help.windowHandle()->isExposed(); }));
    }
}

QTEST_MAIN(HelpX11Test)
#include "help_x11_test.moc"
