// AppDelegate: whether the closed panel shows as the pill around the notch, and the pill's
// widening under the pointer.
#include "controller/AppDelegate.h"

#include "core/Settings.h"
#include "views/CollapsedView.h"
#include "views/NotchPanel.h"
#include "views/RootView.h"

namespace velmora {

bool AppDelegate::pillStays() const { return showingTrack() && settings_.value(Settings::showPill); }

void AppDelegate::syncPill()
{
    if (isExpanded_ || !panel_ || aside_ != ScreenCover::Aside::none)
        return; // the open panel covers the pill; nothing shows while the panel stands aside
    if (pillStays()) {
        root_->pillOpacity()->setOpacity(1);
        pill_->show(); // hidden while the panel was open
        if (panel_->isVisible())
            return;
        panel_->setFrame(geometry_.pillFrame);
        panel_->setWindowOpacity(1);
        panel_->showOnTop();
    } else if (panel_->isVisible()) {
        panel_->hide();
    }
}

void AppDelegate::setPillHovered(bool hovered)
{
    if (pillHovered_ == hovered)
        return;
    if (!pillStays() || !panel_ || !panel_->isVisible())
        return;
    pillHovered_ = hovered;
    const Rect target = hovered ? Rect{geometry_.pillFrame.x - 8, geometry_.pillFrame.y, geometry_.pillFrame.width + 16,
                                       geometry_.pillFrame.height}
                                : geometry_.pillFrame;
    panel_->animateFrame(target, motionTime(0.12), QEasingCurve::OutCubic);
}

} // namespace velmora
