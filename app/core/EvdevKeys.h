// The Linux input key codes a Wayland keyboard reports (wl_keyboard.key), as the Qt keys the
// panel answers: Tab (Backtab with Shift), Space, Return, keypad Enter, the arrows, Page Up and
// Page Down, Escape; and which codes are the Shift keys. Pure: no keymap is read, so these keys
// are taken where every layout puts them.
#pragma once
#include <cstdint>
#include <optional>

namespace velmora {

// The Qt key (Qt::Key) for `code` with Shift held or not; none for any other key.
std::optional<int> qtKeyForEvdev(uint32_t code, bool shift);
bool isShiftKey(uint32_t code);

} // namespace velmora
