// Which body the open panel shows: one player with full controls, or every player as a list.
#pragma once

namespace velmora {

enum class PanelMode { player, stack };

} // namespace velmora
