// The less-motion rule and the readers of the settings texts behind it.
#include "core/ReducedMotion.h"

#include <QList>
#include <QStringView>
#include <cmath>

namespace velmora {

// Turns settings texts into one verdict: kdeAnimationFactor and gtkEnableAnimations look up their
// key through iniValue, and motionDecision weighs such readings as MotionFacts. GNOME, KDE, GTK 3
// and GTK 4 are tried in that order, and the first one switched off supplies the reason. An unset
// optional does not equal false, so a silent source leaves the decision to the others.
MotionDecision motionDecision(const MotionFacts &facts)
{
    if (facts.gnomeAnimations == false)
        return {true, QStringLiteral("GNOME enable-animations false")};
    if (facts.kdeDurationFactor && *facts.kdeDurationFactor <= 0)
        return {true, QStringLiteral("KDE AnimationDurationFactor 0")};
    if (facts.gtk3Animations == false)
        return {true, QStringLiteral("GTK 3 gtk-enable-animations 0")};
    if (facts.gtk4Animations == false)
        return {true, QStringLiteral("GTK 4 gtk-enable-animations 0")};
    return {};
}

namespace {

// A group or key name without KDE's trailing flags ("AnimationDurationFactor[$i]").
QStringView withoutFlags(QStringView name)
{
    const qsizetype flags = name.indexOf(QLatin1String("[$"));
    return (flags > 0 ? name.left(flags) : name).trimmed();
}

} // namespace

std::optional<QString> iniValue(const QString &text, const QString &group, const QString &key)
{
    std::optional<QString> value;
    bool inGroup = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The first ']' ends the name, so flags after it drop out: in "[KDE][$i]" end is 4 and
            // mid(1, 3) gives "KDE".
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            inGroup = end > 0 && line.mid(1, end - 1) == group;
            continue;
        }
        // Only the first '=' splits the line, so a value may contain more of them. An empty value
        // still counts as found.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && withoutFlags(line.left(eq)) == key)
            value = line.mid(eq + 1).trimmed().toString();
    }
    return value;
}

std::optional<bool> settingsBoolean(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<double> kdeAnimationFactor(const QString &kdeglobals)
{
    const std::optional<QString> text = iniValue(kdeglobals, QStringLiteral("KDE"), QStringLiteral("AnimationDurationFactor"));
    bool ok = false;
    const double factor = text ? text->toDouble(&ok) : 0;
    if (!ok || !std::isfinite(factor))
        return std::nullopt;
    return factor;
}

std::optional<bool> gtkEnableAnimations(const QString &settingsIni)
{
    const std::optional<QString> text = iniValue(settingsIni, QStringLiteral("Settings"), QStringLiteral("gtk-enable-animations"));
    return text ? settingsBoolean(*text) : std::nullopt;
}

} // namespace velmora
