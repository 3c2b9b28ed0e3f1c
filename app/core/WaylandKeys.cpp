// The panel's keys by their keysyms.
#include "core/WaylandKeys.h"

#include <QtCore/qnamespace.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace velmora {

std::optional<int> qtKeyForKeysym(uint32_t keysym, bool shift)
{
    switch (keysym) {
    // A keymap may leave Shift+Tab as plain Tab or turn it into ISO_Left_Tab; both come out as
    // Backtab. No other case looks at shift.
    case XKB_KEY_Tab: return shift ? Qt::Key_Backtab : Qt::Key_Tab;
    case XKB_KEY_ISO_Left_Tab: return Qt::Key_Backtab;
    case XKB_KEY_space: return Qt::Key_Space;
    case XKB_KEY_Return: return Qt::Key_Return;
    // Keypad Enter stays apart from Return, so a caller that wants either must test both.
    case XKB_KEY_KP_Enter: return Qt::Key_Enter;
    case XKB_KEY_Left: return Qt::Key_Left;
    case XKB_KEY_Right: return Qt::Key_Right;
    case XKB_KEY_Up: return Qt::Key_Up;
    case XKB_KEY_Down: return Qt::Key_Down;
    case XKB_KEY_Page_Up: return Qt::Key_PageUp;
    case XKB_KEY_Page_Down: return Qt::Key_PageDown;
    case XKB_KEY_Escape: return Qt::Key_Escape;
    default: return std::nullopt;
    }
}

} // namespace velmora
