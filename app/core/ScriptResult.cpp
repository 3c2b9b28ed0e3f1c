// The printed form of a script error and the error number of an osascript error text.
#include "core/ScriptResult.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora {

QString OSAError::describe() const
{
    if (!info)
        return {};
    QStringList parts;
    for (auto it = info->cbegin(); it != info->cend(); ++it) {
        QString value = it.value().toString();
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        parts << QStringLiteral("\"%1\": \"%2\"").arg(it.key(), value);
    }
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

int OSA::errorNumberFromText(const QString &errorText)
{
    static const QRegularExpression trailingNumber(QStringLiteral("\\((-?\\d+)\\)\\s*$"));
    const QRegularExpressionMatch match = trailingNumber.match(errorText);
    if (!match.hasMatch())
        return 0;
    bool ok = false; // the digits alone: any blank after the ")" (a tab, "\r\n") is no part of them
    const int code = match.captured(1).toInt(&ok, 10);
    return ok ? code : 0;
}

} // namespace velmora
