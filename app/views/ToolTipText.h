// Tool tips that show names chosen by other programs (players, applications) exactly as written:
// Qt would render a tip that looks like markup, so such a name must never become markup.
#pragma once
#include <QString>

namespace velmora {

// `text` as a tool tip that Qt shows literally (a name like "<img src=...>" stays those characters).
QString plainToolTip(const QString &text);

} // namespace velmora
