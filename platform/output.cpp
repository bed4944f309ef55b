#include "output.h"

#include <QEvent>
#include <QWindow>

#include "screenlog.h"

namespace ziruded {

PlayAreaOutput::PlayAreaOutput(QWidget& area) : QObject(&area), area_(area) {}

PlayAreaOutput::~PlayAreaOutput() = default;

bool PlayAreaOutput::showAnew(const Move& move) {
    QWidget* window = area_.window();
    QWindow* handle = window->windowHandle();
    exposed_ = handle && handle->isExposed();
    if (!exposed_) return false;
    const qint64 tileNow = move.tile.cacheKey();
    if (presenter_) {
        drop(tileNow != tile_ ? "the device pixel ratio or the pixel format changed" : "the play area moved on the window",
             Drop::Again);
    }
    if (triedFor_ == tileNow) return false;  // none serves this window with this tile
    triedFor_ = tileNow;
    presenter_ = makePresenter(area_, move, [this](const Presenter::Outcome& outcome) { taken(outcome); });
    if (!presenter_) return false;
    tile_ = tileNow;
    place_ = move.area;
    area_.installEventFilter(this);    // for a hide
    window->installEventFilter(this);  // for a new native window
    handle->installEventFilter(this);  // for an expose
    return taken(presenter_->show(move));
}

bool PlayAreaOutput::handedToQt(const Presenter::Outcome& outcome) {
    if (outcome.kind == Presenter::Outcome::GivesUp) {
        drop(outcome.why, Drop::ForGood);
    } else {
        qCInfo(screenLog, "%s steps aside: %s", presenter_->name(), outcome.why);
        area_.repaint();
        qtImageLags_ = false;
    }
    return true;
}

void PlayAreaOutput::drop(const char* why, Drop how) {
    qCInfo(screenLog, "%s %s: %s", presenter_->name(), how == Drop::ForGood ? "gives up" : "goes", why);
    // Qt's image of the play area may lag what the presenter drew, or the screen show anything:
    // painted before what the presenter put over the window goes with it.
    if (how == Drop::WithSurface) {
        area_.update();
    } else {
        area_.repaint();
        qtImageLags_ = false;
    }
    presenter_.reset();
    if (how != Drop::ForGood) triedFor_ = 0;
}

bool PlayAreaOutput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose) {
        exposed_ = static_cast<QWindow*>(watched)->isExposed();
        // Qt shows the window from its image, or without MIT-SHM from its own copy of it on the
        // server, which takes only what Qt paints: the moves drawn on the window are painted first.
        if (qtImageLags_) area_.update();
        qtImageLags_ = false;
    } else if (presenter_ && watched == &area_) {
        // Minimised (a hide from the window system), the window keeps its native window and
        // surface; hidden by the program, Qt may make its surface anew when it shows again.
        if (type == QEvent::Hide && !event->spontaneous()) drop("the window is hidden", Drop::WithSurface);
    } else if (presenter_ && watched == area_.window()) {
        // Qt made the window's native window again, or took it away: the presenter was for the old one.
        if (type == QEvent::WinIdChange) drop("its native window is gone", Drop::WithSurface);
    }
    return false;
}

}  // namespace ziruded
