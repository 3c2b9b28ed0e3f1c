// The keys a Wayland keyboard reports, as the compositor's keymap names them (XKB keysyms), as
// the Qt keys the panel answers: Tab (Backtab with Shift, or as ISO_Left_Tab), Space, Return,
// keypad Enter, the arrows, Page Up and Page Down, Escape. Pure: the keymap is read elsewhere.
#pragma once
#include <cstdint>
#include <optional>

namespace velmora {

// The Qt key (Qt::Key) for `keysym` with Shift held or not; none for any other key.
std::optional<int> qtKeyForKeysym(uint32_t keysym, bool shift);

} // namespace velmora
