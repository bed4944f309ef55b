#pragma once

class QApplication;

namespace ziruded {

// Gives APP what the game's windows expect of it, the same for the game, its window tests and
// its benchmarks: the desktop file's name and the icon, the style and the light palette, Qt's
// own texts in French, the roles screen readers are told, the window policy (windowpolicy.h)
// chosen, and, natively on Wayland, windows hidden only once Qt's last frame is answered.
// Call it once APP is made, before any window.
void setUpApplication(QApplication& app);

}  // namespace ziruded
