// The text of Velmora's login entry (an XDG autostart desktop entry) and the rule that says
// whether an entry found in the autostart folder starts Velmora. Pure text; never touches a file.
#pragma once
#include <QString>
#include <optional>

namespace velmora {

// The file name of the entry in the autostart folder.
inline constexpr const char *autostartFileName = "velmora.desktop";

// A desktop entry that starts `executable` (an absolute path) at login, its Exec quoted as the
// desktop entry rules require so that any path reads back as the one argument. None when the
// path cannot be written in an entry (relative, empty, or holding a line break or control
// character).
std::optional<QString> autostartEntryText(const QString &executable);

// True when an autostart entry with this text would run at login: an application entry that is
// not Hidden=true and not switched off with X-GNOME-Autostart-enabled=false.
bool autostartEntryEnabled(const QString &text);

} // namespace velmora
