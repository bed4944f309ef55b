#include "output.h"

#include <QEvent>
#include <QHideEvent>
#include <QWidget>
#include <QWindow>

#include "screenlog.h"

namespace ziruded {

PlayAreaOutput::PlayAreaOutput(PlayArea& area) : area_(area) {}

PlayAreaOutput::~PlayAreaOutput() = default;

bool PlayAreaOutput::show(QPoint from, const QRect& changed) {
    Presenter* presenter = presenterNow();
    return presenter && presenter->show(from, changed);
}

void PlayAreaOutput::beforeExposure() {
    if (presenter_) presenter_->beforeExposure();
}

Presenter* PlayAreaOutput::presenterNow() {
    QWidget& widget = area_.widget();
    const QWindow* handle = widget.window()->windowHandle();
    if (!handle || !handle->isExposed()) return nullptr;
    const qint64 tileNow = area_.tile().cacheKey();
    if (presenter_) {
        if (triedFor_ != tileNow) {
            drop("the device pixel ratio or the pixel format changed", Drop::Again);
        } else if (const auto unfit = presenter_->unfit()) {
            drop(unfit->why, unfit->forGood ? Drop::ForGood : Drop::Again);
            if (unfit->forGood) return nullptr;
        } else {
            return presenter_.get();
        }
    }
    if (triedFor_ == tileNow) return nullptr;  // none serves this window with this tile
    triedFor_ = tileNow;
    presenter_ = makePresenter(area_);
    if (!presenter_) return nullptr;
    widget.installEventFilter(this);           // for a hide
    widget.window()->installEventFilter(this);  // for a new native window
    for (QWidget* control : widgetsAbove(widget)) control->installEventFilter(this);  // for one coming over it
    return presenter_.get();
}

void PlayAreaOutput::drop(const char* why, Drop how) {
    qCInfo(screenLog, "%s %s: %s", presenter_->name(), how == Drop::ForGood ? "gives up" : "goes", why);
    // What it drew goes with the window's surface.
    if (how != Drop::WithSurface) presenter_->stepAside(why);
    presenter_.reset();
    area_.widget().update();  // Qt's image of the play area may lag what the presenter drew, or the screen show anything
    if (how != Drop::ForGood) triedFor_ = 0;
}

bool PlayAreaOutput::eventFilter(QObject* watched, QEvent* event) {
    if (!presenter_) return false;
    const QWidget& widget = area_.widget();
    const QEvent::Type type = event->type();
    if (watched == &widget) {
        // Minimised (a hide from the window system), the window keeps its native window and
        // surface; hidden by the program, Qt may make its surface anew when it shows again.
        if (type == QEvent::Hide && !event->spontaneous()) drop("the window is hidden", Drop::WithSurface);
    } else if (watched == widget.window()) {
        // Qt made the window's native window again, or took it away: the presenter was for the old one.
        if (type == QEvent::WinIdChange) drop("its native window is gone", Drop::WithSurface);
    } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
               static_cast<QWidget*>(watched)->geometry().intersects(widget.geometry())) {
        presenter_->stepAside("a control came over the play area");
    }
    return false;
}

}  // namespace ziruded
