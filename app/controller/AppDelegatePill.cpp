// AppDelegate: whether the closed panel shows as the pill around the notch, the pill switch, and
// the pill's widening under the pointer.
#include "controller/AppDelegate.h"

#include "core/Settings.h"
#include "views/CollapsedView.h"
#include "views/NotchPanel.h"
#include "views/RootView.h"

namespace velmora {

bool AppDelegate::pillStays() const { return state.isTrack() && settings_.value(Settings::showPill); }

void AppDelegate::syncPill()
{
    if (isExpanded || !panel)
        return; // the open panel covers the pill
    if (pillStays()) {
        root->pillOpacity()->setOpacity(1);
        pill->show(); // hidden while the panel was open
        if (panel->isVisible())
            return;
        panel->setFrame(geometry.pillFrame);
        panel->setWindowOpacity(1);
        panel->orderFront();
    } else if (panel->isVisible()) {
        panel->orderOut();
    }
}

void AppDelegate::togglePill()
{
    settings_.set(Settings::showPill, !settings_.value(Settings::showPill)); // applied at once
    if (settings_.value(Settings::showPill) && !isExpanded)
        syncPill();
    if (settingsWindow_ && settingsWindow_->isVisible())
        settingsWindow_->refresh();
}

void AppDelegate::setPillHovered(bool hovered)
{
    if (pillHovered == hovered)
        return;
    if (!pillStays() || !panel || !panel->isVisible())
        return;
    pillHovered = hovered;
    const Rect target = hovered ? Rect{geometry.pillFrame.x - 8, geometry.pillFrame.y, geometry.pillFrame.width + 16,
                                       geometry.pillFrame.height}
                                : geometry.pillFrame;
    panel->animateFrame(target, 0.12, QEasingCurve::OutCubic);
}

} // namespace velmora
