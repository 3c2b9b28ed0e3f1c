// The panel's keys by their Linux input codes.
#include "core/EvdevKeys.h"

#include <QtCore/qnamespace.h>
#include <linux/input-event-codes.h>

namespace velmora {

// Maps raw input codes to Qt keys with a fixed switch that keeps no state, so the caller says
// whether Shift is held.
std::optional<int> qtKeyForEvdev(uint32_t code, bool shift)
{
    switch (code) {
    // Qt has a key of its own for Shift+Tab; for the other codes `shift` changes nothing.
    case KEY_TAB: return shift ? Qt::Key_Backtab : Qt::Key_Tab;
    case KEY_SPACE: return Qt::Key_Space;
    case KEY_ENTER: return Qt::Key_Return;
    case KEY_KPENTER: return Qt::Key_Enter;
    case KEY_LEFT: return Qt::Key_Left;
    case KEY_RIGHT: return Qt::Key_Right;
    case KEY_UP: return Qt::Key_Up;
    case KEY_DOWN: return Qt::Key_Down;
    case KEY_PAGEUP: return Qt::Key_PageUp;
    case KEY_PAGEDOWN: return Qt::Key_PageDown;
    case KEY_ESC: return Qt::Key_Escape;
    default: return std::nullopt;
    }
}

bool isShiftKey(uint32_t code) { return code == KEY_LEFTSHIFT || code == KEY_RIGHTSHIFT; }

} // namespace velmora
