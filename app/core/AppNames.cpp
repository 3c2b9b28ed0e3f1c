// Cleaning and guessing application names.
#include "core/AppNames.h"

#include <QStringList>

#include "core/OutsideText.h"

namespace velmora {

QString cleanedAppName(const QString &name)
{
    QString out = capOutsideText(name);
    return out.remove(QLatin1String(".app"));
}

QString fallbackAppName(const QString &identifier)
{
    const QStringList pieces = capOutsideText(identifier).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return capOutsideText(identifier);
    // Capitalised words: the first letter of each word upper case, the rest lower case.
    QString out = pieces.last().toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        if (wordStart)
            c = c.toUpper();
        wordStart = false;
    }
    return out;
}

} // namespace velmora
