// What a key does in a panel that holds the keyboard: move the focus along the controls in
// reading order (wrapping), press the focused control, seek on the seek bar, or close. Pure: the
// key, the focused control's kind and the controls' count in, the step out.
#pragma once
#include <optional>

namespace velmora {

// The keys the panel answers; everything else is `other`.
enum class PanelKey { tab, backtab, space, enter, left, right, pageUp, pageDown, escape, other };

// A Qt key code (Qt::Key) with Shift held or not, as a panel key.
PanelKey panelKeyFor(int qtKey, bool shift);

enum class ControlKind { button, slider };

struct KeyStep {
    enum class Kind { none, focusNext, focusPrevious, press, seek, close };
    Kind kind = Kind::none;
    double seconds = 0; // for seek: how far, backwards when negative
};

// Left and Right seek 5 s, Page Up and Page Down 30 s, on the seek bar only; Space and Enter
// press a button only.
KeyStep decidePanelKey(PanelKey key, ControlKind focused);

// The control after (or before) `current` among `count`, wrapping; from none, the first (or the
// last). None when there is no control.
std::optional<int> stepFocus(std::optional<int> current, int count, bool forward);

} // namespace velmora
