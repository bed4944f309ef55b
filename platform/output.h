#pragma once
// Where the play area's moves go: through a presenter where one serves, otherwise Qt paints them.
// The one owner of the presenter's life: it is made at the first move that can have one, made
// again on a new tile (ratio, pixel format) or native window, stepped aside when a control comes
// over the play area, and given up when it no longer serves; the output watches the window and
// the controls above the play area for that.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>

#include "presenter.h"

namespace ziruded {

class PlayAreaOutput final : public QObject {
public:
    explicit PlayAreaOutput(PlayArea& area);
    ~PlayAreaOutput() override;

    // Puts on screen the picture's move from FROM to where it is now, CHANGED being the logical
    // pixels of the play area that change; false when Qt is to paint the move.
    bool show(QPoint from, const QRect& changed);
    // Qt is about to show the window from its image of it (an expose), after any move it brings.
    void beforeExposure();
    // The presenter in use, if any.
    const Presenter* presenter() const { return presenter_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How a presenter goes: AGAIN, the next move may make one again; FOR_GOOD, not for this
    // window and tile; WITH_SURFACE, the window's surface went, and what it drew with it.
    enum class Drop { Again, ForGood, WithSurface };
    // The presenter for the window as it is now, made if it can be; null where Qt paints.
    Presenter* presenterNow();
    // Hands the play area back to Qt, saying why.
    void drop(const char* why, Drop how);

    PlayArea& area_;
    std::unique_ptr<Presenter> presenter_;
    qint64 triedFor_ = 0;  // the tile a presenter was last made or tried for, on this native window
};

}  // namespace ziruded
