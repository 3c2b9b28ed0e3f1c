// AppDelegate: the panel window and its views, their placement over the notch of the target
// screen (the open panel as tall as the player or the media stack), and the solid or glass look.
#include "controller/AppDelegate.h"

#include <cmath>

#include "core/HoverZones.h"
#include "core/Settings.h"
#include "platform/Screens.h"
#include "views/CollapsedView.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

namespace velmora {

std::optional<ScreenFacts> AppDelegate::targetScreen() const
{
    const auto screens = Screens::all();
    const auto index = targetScreenIndex(screens, Screens::mainIndex(), settings_.value(Settings::screen));
    if (!index)
        return std::nullopt;
    return screens[*index];
}

void AppDelegate::buildPanel()
{
    player_ = new PlayerView(nullptr, clock_);
    pill_ = new CollapsedView(nullptr, clock_);
    root_ = new RootView(player_, pill_);
    root_->playerOpacity()->setOpacity(0); // the closed panel shows no player
    player_->hide();                       // and, hidden, its title does not scroll
    panel_ = new NotchPanel(root_, display_);
    panel_->cornerRadius = [r = QPointer(root_)] { return r ? r->cornerRadius() : 12.0; };
    sensor_->onEnter = [self = QPointer(this)] {
        if (self)
            self->sensorEntered();
    };
    placePanel();
    // Before anything shows: a full-screen window or a locker already up keeps the pill away.
    watchCovers();
    applySettings();
}

void AppDelegate::placeSensor()
{
    // Hidden while the panel stands aside.
    sensor_->place(aside_ != ScreenCover::Aside::none ? Rect{}
                                                      : HoverZones::sensorRect(geometry_, settings_.value(Settings::strictHover)));
}

void AppDelegate::placePanel()
{
    const auto screen = targetScreen();
    if (!screen || !panel_)
        return; // no screen at all: the rectangles keep their values
    primaryTop_ = Screens::primaryTop();
    geometry_ = NotchGeometry::compute(*screen, stackRows_);

    placeSensor();

    root_->fullSize = QSizeF(geometry_.fullFrame.width, geometry_.fullFrame.height);
    root_->pillSize = QSizeF(geometry_.pillFrame.width, geometry_.pillFrame.height);
    player_->setTopInset(geometry_.topInset);
    player_->setNotchWidth(geometry_.notchWidth);
    panel_->setFrame(isExpanded_ ? geometry_.fullFrame : geometry_.pillFrame);
    root_->relayout();
    updateHoverInterest();
    coversChanged(); // the screen may be another one now
}

void AppDelegate::setStackRows(std::optional<int> rows)
{
    stackRows_ = rows;
    const double h = NotchGeometry::bodyHeight(rows);
    if (!panel_ || std::abs(geometry_.fullFrame.height - geometry_.topInset - h) <= 0.5)
        return;
    const auto screen = targetScreen();
    if (!screen)
        return; // the panel keeps its size
    const double width = NotchGeometry::panelWidth;
    geometry_.fullFrame = {screen->frame.midX() - width / 2, screen->frame.maxY() - geometry_.topInset - h, width,
                          h + geometry_.topInset};
    root_->fullSize = QSizeF(width, h + geometry_.topInset);
    if (isExpanded_)
        panel_->animateFrame(geometry_.fullFrame, motionTime(0.25), panelCurve());
    root_->relayout();
    updateHoverInterest();
}

void AppDelegate::applyGlass(bool animated)
{
    if (root_)
        root_->applyGlass(settings_.value(Settings::liquidGlass), animated && !reducedMotion_);
}

} // namespace velmora
