#pragma once
// A direct path to the screen for the play area's moves, past Qt's painting: the X11 copy
// (x11blit.h) or the Wayland sub-surface (waylandblit.h). Made for one native window, place
// and tile (device pixel ratio and pixel format) by the play area's output (output.h), which
// makes it again when any of these changes; it puts on screen each move it is given, and holds
// nothing of the play area besides. Qt paints wherever none serves, and whatever one declines.

#include <functional>
#include <memory>

#include "move.h"

class QWidget;

namespace ziruded {

class Presenter {
public:
    // What became of a move.
    struct Outcome {
        enum Kind {
            OnWindow,    // on screen, drawn on the window itself: Qt's image of it lags until Qt paints there
            Above,       // on screen, on a surface of its own over the window
            QtPaints,    // Qt is to paint the pixels it changes
            StepsAside,  // what the presenter showed is off the screen: Qt is to paint the whole play area
            GivesUp,     // as StepsAside, for good: no presenter would fare better on this window and tile
        };
        Kind kind;
        const char* why = nullptr;  // for the log, when it steps aside or gives up
    };

    virtual ~Presenter() = default;
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Its name in the log.
    virtual const char* name() const = 0;
    // Puts on screen MOVE of the picture, in device pixels of the window it was made for.
    virtual Outcome show(const Move& move) = 0;
};

// The presenter for the play area AREA on its window's platform as it is now, made with the
// first MOVE it is to show, or null where Qt paints; says which and why on the log.
// ZIRUDED_QT_PAINT=1 leaves all the painting to Qt. A presenter that draws a move later, at the
// compositor's next frame, tells STEPPED_ASIDE when it could not.
std::unique_ptr<Presenter> makePresenter(QWidget& area, const Move& move,
                                         std::function<void(const Presenter::Outcome&)> steppedAside);

// Says on the log why Qt paints the play area, PATH not being made; null, for the caller to return.
std::nullptr_t refused(const char* path, const char* why);

}  // namespace ziruded
