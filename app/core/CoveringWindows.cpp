// Formatting of the covering-window report.
#include "core/CoveringWindows.h"

#include <QStringList>

namespace velmora {

QString describeWindowsAbove(const std::optional<std::vector<CoveringWindow>> &windows, const Rect &fullFrame)
{
    // A list that could not be read stays distinct from one that was read and holds nothing
    // relevant, which gives "none".
    if (!windows)
        return QStringLiteral("?");
    QStringList entries;
    for (const CoveringWindow &w : *windows) {
        if (!w.frame.intersects(fullFrame))
            continue;
        // The casts drop any fraction, so a width of 300.7 is reported as 300.
        entries << QStringLiteral("%1 L%2 %3x%4")
                       .arg(w.owner.isEmpty() ? QStringLiteral("?") : w.owner)
                       .arg(w.layer)
                       .arg(qint64(w.frame.width))
                       .arg(qint64(w.frame.height));
    }
    // Entries keep the order of the input list.
    return entries.isEmpty() ? QStringLiteral("none") : entries.join(QStringLiteral(", "));
}

} // namespace velmora
