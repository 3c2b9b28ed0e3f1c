// Shortest round-trip decimal text, always with a fraction or exponent.
#include "core/DecimalText.h"

#include <charconv>

namespace velmora {

QString shortestDecimalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    const bool plainInteger = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
                              !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan"));
    if (plainInteger)
        text += QLatin1String(".0");
    return text;
}

} // namespace velmora
