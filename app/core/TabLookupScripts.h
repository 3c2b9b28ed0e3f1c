// The two AppleScript texts that ask a browser which of its tabs plays: the tab list (address
// and title of every tab) and the playing-tab script with its page script. Pure text, held
// character for character (two-space indents, line feeds, no final line feed); runs nothing.
#pragma once
#include <QString>

namespace velmora::TabLookupScripts {

// Every tab's address, character 31, its title, character 30. `safariDialect` reads the title
// as `name of t`.
QString tabList(const QString &appName, bool safariDialect);

// The address of the first tab whose page plays media, else of the first whose media started,
// else the empty string.
QString playingTab(const QString &appName, bool safariDialect);

// Answers "P" (an element plays), "L" (one has started) or "". Holds no double quote.
QString pageScript();

} // namespace velmora::TabLookupScripts
