#pragma once
// Qt 6.4's Wayland plugin (6.4.2 here) destroys a window's frame callback twice when the window
// is hidden just as the compositor answers it: on its frame event thread, which takes the answer,
// and in QWaylandWindow::reset() on the main thread, which takes the window's surface. libwayland
// then unrefs a freed proxy: an assertion, or another proxy corrupted (seen on a busy machine, in
// a plain Qt program too). Fixed in Qt 6.5.

class QApplication;

namespace ziruded {

// Natively on Wayland, with a Qt that needs it: from now on each of APP's windows, before Qt takes
// its surface (a hide, a destruction), waits until Qt has no frame callback outstanding for it, at
// most as long as Qt waits for one. Elsewhere nothing.
void settleFramesBeforeHiding(QApplication& app);

// Qt's Wayland plugin (6.4 and 6.8 alike) may hang as APP is destroyed: the main thread's last
// event loop pass takes the connection's read for the plugin's event thread, which, stopped before
// it wakes, leaves without reading, and its frame event thread then waits for that read for ever.
// Natively on Wayland, whatever the Qt, one round trip once the windows are gone (a routine run as
// APP is destroyed) has that read done first. Elsewhere nothing.
void finishReadsBeforeExit(QApplication& app);

}  // namespace ziruded
