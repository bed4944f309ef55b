/*
 * Chooses the direct path by window system and returns null, with a log line for the reason, where
 * the environment or platform rules one out.
 */
#include "presenter.h"

#include <QWidget>

#include "screenlog.h"
#include "waylandblit.h"
#include "windowing.h"
#include "x11blit.h"

namespace ziruded {

std::unique_ptr<Presenter> makePresenter(QWidget& area, const Move& move,
                                         std::function<void(const Presenter::Outcome&)> steppedAside) {
    // Unset or not a number reads as 0, so the direct paths stay on.
    if (qEnvironmentVariableIntValue("ZIRUDED_QT_PAINT") == 1) {
        qCInfo(screenLog, "Qt paints the play area: ZIRUDED_QT_PAINT=1");
        return nullptr;
    }
    std::unique_ptr<Presenter> presenter;
    switch (windowSystem()) {
    case WindowSystem::X11:
        presenter = X11Blit::create(static_cast<std::uint32_t>(area.window()->winId()), move.tile);
        break;
    // The callback goes to this path alone: a move waiting for a frame fails after show() has
    // returned.
    case WindowSystem::Wayland: presenter = WaylandBlit::create(area, move, std::move(steppedAside)); break;
    case WindowSystem::Other:
        qCInfo(screenLog, "Qt paints the play area: no direct path on this platform");
        return nullptr;
    }
    if (presenter) qCInfo(screenLog, "%s made for the play area", presenter->name());
    return presenter;
}

// A nullptr_t converts to a unique_ptr of whichever presenter type the caller's create() returns.
std::nullptr_t refused(const char* path, const char* why) {
    qCInfo(screenLog, "Qt paints the play area, no %s: %s", path, why);
    return nullptr;
}

}  // namespace ziruded
