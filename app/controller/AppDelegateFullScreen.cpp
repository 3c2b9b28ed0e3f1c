// AppDelegate: stepping aside. While a full-screen window lies on the panel's screen (with the
// setting "hide") or another program's unmanaged window covers the whole screen (a locker, always),
// nothing of the panel shows or takes input there: the pill, the sensor and the panel are hidden,
// the hover opens nothing and the repair counts nothing. A full-screen window closes an open panel
// and ends its pin; a shield keeps both for when it goes. The display tells of changes.
#include "controller/AppDelegate.h"

#include "base/Log.h"
#include "core/Settings.h"
#include "platform/DisplayBackend.h"
#include "views/NotchPanel.h"

namespace velmora {

using ScreenCover::Aside;

void AppDelegate::watchCovers()
{
    display_.setAboveFullScreen(!hideOverFullScreen());
    display_.watchCovers([self = QPointer(this)] {
        if (self)
            self->coversChanged();
    });
    coversChanged();
}

bool AppDelegate::hideOverFullScreen() const
{
    // Anything but "show" (a word no control stores included) keeps the default.
    return settings_.value(Settings::fullScreenBehaviour) != QLatin1String("show");
}

void AppDelegate::coversChanged()
{
    const auto screen = targetScreen();
    const ScreenCover::Facts facts = screen ? ScreenCover::judge(display_.covers(), screen->frame) : ScreenCover::Facts{};
    setAside(ScreenCover::aside(facts, hideOverFullScreen()));
}

void AppDelegate::setAside(Aside aside)
{
    if (aside == aside_ || !panel_)
        return;
    aside_ = aside;
    switch (aside) {
    case Aside::fullScreen:
        logLine(QStringLiteral("Notch: a full-screen window covers this screen, stepping aside"));
        setPinned(false);
        collapse(Close::atOnce);
        break;
    case Aside::shielded:
        logLine(QStringLiteral("Notch: a screen locker (or another unmanaged window) covers this screen, stepping aside"));
        break;
    case Aside::none:
        logLine(QStringLiteral("Notch: the screen is free again, back"));
        placeSensor();
        if (isExpanded_) {
            panel_->setFrame(geometry_.fullFrame);
            panel_->showOnTop();
        } else {
            syncPill();
        }
        updateHoverInterest();
        return;
    }
    panel_->hide();
    placeSensor(); // hides it
    updateHoverInterest();
    armHoverDeadline(); // stops a running hover or leave time
}

} // namespace velmora
