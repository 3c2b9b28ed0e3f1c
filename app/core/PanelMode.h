// What the open panel shows: the player of one track, or the stack of all media.
#pragma once

namespace velmora {

enum class PanelMode { player, stack };

} // namespace velmora
