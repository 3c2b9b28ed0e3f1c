// Escaping and number forms for AppleScript texts.
#include "core/ScriptText.h"

#include <cmath>
#include <limits>

namespace velmora::ScriptText {

QString escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return out;
}

QString wholeSeconds(double seconds)
{
    const double whole = std::trunc(seconds);
    // Outside this range the integer conversion would be undefined.
    if (!std::isfinite(whole) || std::fabs(whole) > double(std::numeric_limits<qint64>::max() / 2))
        return QStringLiteral("0");
    return QString::number(qint64(whole));
}

} // namespace velmora::ScriptText
