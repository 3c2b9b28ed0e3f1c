// The panel's keys.
#include "core/PanelKeys.h"

#include <QtCore/qnamespace.h>

namespace velmora {

namespace {
constexpr double shortSeek = 5;  // seconds, Left and Right
constexpr double longSeek = 30;  // seconds, Page Up and Page Down
} // namespace

PanelKey panelKeyFor(int qtKey, bool shift)
{
    switch (qtKey) {
    // Shift with Tab may arrive as either key code, so both lead to backtab.
    case Qt::Key_Tab: return shift ? PanelKey::backtab : PanelKey::tab;
    case Qt::Key_Backtab: return PanelKey::backtab;
    case Qt::Key_Space: return PanelKey::space;
    case Qt::Key_Return:
    case Qt::Key_Enter: return PanelKey::enter;
    case Qt::Key_Left: return PanelKey::left;
    case Qt::Key_Right: return PanelKey::right;
    case Qt::Key_PageUp: return PanelKey::pageUp;
    case Qt::Key_PageDown: return PanelKey::pageDown;
    case Qt::Key_Escape: return PanelKey::escape;
    default: return PanelKey::other;
    }
}

// Tab, Backtab and Escape work whatever has the focus; the other keys depend on whether it is the
// slider. A default KeyStep means the key does nothing.
KeyStep decidePanelKey(PanelKey key, ControlKind focused)
{
    using Kind = KeyStep::Kind;
    const bool slider = focused == ControlKind::slider;
    switch (key) {
    case PanelKey::tab: return {Kind::focusNext};
    case PanelKey::backtab: return {Kind::focusPrevious};
    case PanelKey::escape: return {Kind::close};
    case PanelKey::space:
    case PanelKey::enter: return slider ? KeyStep{} : KeyStep{Kind::press};
    case PanelKey::left: return slider ? KeyStep{Kind::seek, -shortSeek} : KeyStep{};
    case PanelKey::right: return slider ? KeyStep{Kind::seek, shortSeek} : KeyStep{};
    // Page Down goes backwards and Page Up forwards, in line with Left and Right.
    case PanelKey::pageDown: return slider ? KeyStep{Kind::seek, -longSeek} : KeyStep{};
    case PanelKey::pageUp: return slider ? KeyStep{Kind::seek, longSeek} : KeyStep{};
    case PanelKey::other: return {};
    }
    return {};
}

std::optional<int> stepFocus(std::optional<int> current, int count, bool forward)
{
    if (count <= 0)
        return std::nullopt;
    // An index outside the range, such as one kept from when there were more controls, is treated
    // like no focus at all.
    if (!current || *current < 0 || *current >= count)
        return forward ? 0 : count - 1;
    // Going back adds count - 1 instead of subtracting 1, because % would give a negative result
    // for -1. Among 4 controls, back from 0 is 3 % 4 = 3, and forward from 3 is 4 % 4 = 0.
    return (*current + (forward ? 1 : count - 1)) % count;
}

} // namespace velmora
