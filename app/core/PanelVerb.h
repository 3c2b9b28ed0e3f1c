// The words of `velmora --panel` (toggle, open, close) and what each does to the panel as it is
// now: open it for the keyboard, close it, or nothing. Pure: no window is touched here.
#pragma once
#include <QString>
#include <optional>

namespace velmora {

enum class PanelVerb { toggle, open, close };

// "toggle", "open" or "close"; none for any other word.
std::optional<PanelVerb> panelVerbFor(const QString &word);
QString wordFor(PanelVerb verb);

// What a verb does: the panel opens (or, open already, takes the keyboard), closes, or stays.
enum class PanelStep { none, openForKeyboard, close };

// `expanded`: the panel is open; `keyboardOpened`: it holds the keyboard. Open takes the keyboard
// for a panel the pointer opened; toggle closes any open panel and opens a closed one.
PanelStep decidePanelVerb(PanelVerb verb, bool expanded, bool keyboardOpened);

} // namespace velmora
