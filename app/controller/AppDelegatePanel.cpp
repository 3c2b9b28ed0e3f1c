// AppDelegate: the panel window and its placement over the notch of the target screen, and the
// solid or glass look.
#include "controller/AppDelegate.h"

#include "core/Prefs.h"
#include "platform/Screens.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"
#include "views/PlayerStandIn.h"
#include "views/RootView.h"

namespace velmora {

std::optional<ScreenFacts> AppDelegate::targetScreen() const
{
    const auto screens = Screens::all();
    const auto index = targetScreenIndex(screens, Screens::mainIndex());
    if (!index)
        return std::nullopt;
    return screens[*index];
}

void AppDelegate::buildPanel()
{
    player = new PlayerStandIn;
    pill = new PillStandIn;
    root = new RootView(player, pill);
    root->playerOpacity()->setOpacity(0); // the closed panel shows no player
    panel = new NotchPanel(root);
    panel->cornerRadius = [r = QPointer(root)] { return r ? r->cornerRadius() : 12.0; };
}

void AppDelegate::placePanel()
{
    const auto screen = targetScreen();
    if (!screen)
        return; // no screen at all: the rectangles keep their values
    primaryTop_ = Screens::primaryTop();
    // The stack's height follows the number of tracks the media sources hold; until they are
    // wired in the stack has none.
    const std::optional<int> stackTracks = panelMode == PanelMode::stack ? std::optional<int>(0) : std::nullopt;
    geometry = NotchGeometry::compute(*screen, stackTracks);

    sensor->place(Prefs::boolValue(Prefs::strictHover) ? geometry.behindNotchRect : Rect{});

    root->fullSize = QSizeF(geometry.fullFrame.width, geometry.fullFrame.height);
    root->pillSize = QSizeF(geometry.pillFrame.width, geometry.pillFrame.height);
    player->topInset = geometry.pillFrame.height;
    pill->notchWidth = geometry.notchWidth;
    panel->setFrame(isExpanded ? geometry.fullFrame : geometry.pillFrame);
    root->relayout();
    updateHoverInterest();
}

void AppDelegate::applyGlass(bool animated)
{
    if (root)
        root->applyGlass(Prefs::boolValue(Prefs::liquidGlass), animated);
}

} // namespace velmora
