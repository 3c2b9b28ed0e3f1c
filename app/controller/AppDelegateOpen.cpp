// AppDelegate: the open state's transitions. `expand` opens the panel with its animation;
// `collapse` is the one way it closes, animated back to the pill, or at once for a panel nobody
// can see. What the open panel shows and starts is the presenter's, told through `opened` and
// `closed`. No animation runs when the desktop asks for less motion.
#include "controller/AppDelegate.h"

#include "core/Settings.h"
#include "views/CollapsedView.h"
#include "views/Fade.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

namespace velmora {

void AppDelegate::setExpanded(bool expanded) { isExpanded_ = expanded; }

void AppDelegate::expand()
{
    if (isExpanded_ || !panel_ || aside_ != ScreenCover::Aside::none)
        return;
    setExpanded(true);
    openedAt_ = clock_.now();
    pillHovered_ = false;
    hover_.panelExpanded();
    player_->show(); // shown while open only, so a closed panel's title never scrolls
    emit opened();

    if (!panel_->isVisible()) {
        panel_->setFrame(geometry_.pillFrame);
        panel_->setWindowOpacity(1);
    }
    panel_->showOnTop();
    panel_->animateFrame(geometry_.fullFrame, motionTime(0.4), panelCurve());
    updateHoverInterest();
    animateProperty(root_->pillOpacity(), "opacity", 0, motionTime(0.12));
    applyGlass(true);
    QTimer::singleShot(int(motionTime(0.12) * 1000), this, [this] {
        if (!isExpanded_)
            return;
        pill_->hide(); // faded out and covered: its bars must not tick
        animateProperty(root_->playerOpacity(), "opacity", 1, motionTime(0.28), QEasingCurve::OutCubic);
    });
}

void AppDelegate::collapse(Close how)
{
    if (!isExpanded_ || !panel_)
        return;
    setExpanded(false);
    setKeyboardOpened(false); // the keyboard goes back with any close
    if (how == Close::atOnce) {
        // Nobody sees it: no animation, and no pin survives a reset.
        setPinned(false);
        emit closed(0);
        player_->hide();
        root_->playerOpacity()->setOpacity(0);
        panel_->hide();
        placePanel();
        return;
    }
    const double closeDuration = motionTime(settings_.value(Settings::closeDuration));
    emit closed(closeDuration);
    updateHoverInterest();
    const bool keepPill = pillStays();
    pill_->show();
    applyGlass(true);
    panel_->animateFrame(geometry_.pillFrame, closeDuration, panelCurve(), [this] {
        if (isExpanded_)
            return;
        player_->hide();
        if (!pillStays())
            panel_->hide();
    });
    animateProperty(root_->playerOpacity(), "opacity", 0, closeDuration, panelCurve());
    animateProperty(root_->pillOpacity(), "opacity", keepPill ? 1 : 0, closeDuration, panelCurve());
}

void AppDelegate::contentChanged()
{
    syncPill();
    updateHoverInterest(); // the closed zone covers the pill only while a track shows
}

} // namespace velmora
