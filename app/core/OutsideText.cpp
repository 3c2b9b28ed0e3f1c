// Cutting outside texts to the panel's limit.
#include "core/OutsideText.h"

namespace velmora {

QString capOutsideText(const QString &text)
{
    if (text.size() <= kOutsideTextLimit)
        return text;
    qsizetype end = kOutsideTextLimit;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace velmora
