#pragma once
// Where the play area's moves go: through a presenter where one serves, otherwise Qt paints them.
// The one owner of the presenter's life: it is made at the first move that can have one, made
// again on a new tile (ratio, pixel format), native window or place, stepped aside, and given up
// when it no longer serves; the output watches the window (its exposes, hides and native window)
// for that.

#include <QObject>
#include <QWidget>
#include <memory>

#include "move.h"
#include "presenter.h"

namespace ziruded {

class PlayAreaOutput final : public QObject {
    Q_OBJECT
public:
    // For the play area's widget AREA, whose child it becomes.
    explicit PlayAreaOutput(QWidget& area);
    ~PlayAreaOutput() override;

    // Puts MOVE on screen; false when Qt is to paint the pixels it changes.
    bool show(const Move& move) {
        if (presenter_ && exposed_ && move.tile.cacheKey() == tile_ && move.area == place_)
            return taken(presenter_->show(move));
        return showAnew(move);
    }
    // The presenter in use, if any.
    const Presenter* presenter() const { return presenter_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How a presenter goes: AGAIN, the next move may make one again; FOR_GOOD, not for this
    // window and tile; WITH_SURFACE, the window's surface went, and what it drew with it.
    enum class Drop { Again, ForGood, WithSurface };

    // MOVE through a presenter made for the window as it is now, if one can be.
    bool showAnew(const Move& move);
    // Whether OUTCOME leaves nothing for Qt to paint.
    bool taken(const Presenter::Outcome& outcome) {
        if (outcome.kind == Presenter::Outcome::OnWindow) qtImageLags_ = true;
        return outcome.kind == Presenter::Outcome::OnWindow || outcome.kind == Presenter::Outcome::Above ||
               (outcome.kind != Presenter::Outcome::QtPaints && handedToQt(outcome));
    }
    // Qt paints the whole play area after a presenter stepped aside or gave up.
    bool handedToQt(const Presenter::Outcome& outcome);
    // Hands the play area back to Qt, saying why.
    void drop(const char* why, Drop how);

    QWidget& area_;
    std::unique_ptr<Presenter> presenter_;
    // What the presenter was made for: the tile and the play area's pixels, on a window exposed.
    qint64 tile_ = 0;
    QRect place_;
    bool exposed_ = false;
    qint64 triedFor_ = 0;       // the tile a presenter was last made or tried for, on this native window
    bool qtImageLags_ = false;  // moves drawn on the window since Qt last painted the play area there
};

}  // namespace ziruded
