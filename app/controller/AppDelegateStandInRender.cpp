// AppDelegate: a stand-in for rendering until the player view exists. Hands the state to the
// stand-in player and keeps the pill in step; shows no message texts yet.
#include "controller/AppDelegate.h"

#include "views/PlayerStandIn.h"

namespace velmora {

void AppDelegate::render()
{
    if (!player)
        return;
    if (state.isTrack())
        player->showTrack(state.track());
    else
        player->showMessage(QString());
    syncPill();
    updateHoverInterest(); // the closed zone covers the pill only while a track shows
}

} // namespace velmora
