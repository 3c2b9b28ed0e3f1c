// Whether the desktop asks for less motion, decided from what its settings say: GNOME's
// org.gnome.desktop.interface enable-animations, KDE's AnimationDurationFactor (kdeglobals,
// group [KDE]) and GTK's gtk-enable-animations (settings.ini of GTK 3 and GTK 4, group
// [Settings]). Any of them switched off means less motion. Pure: reads the texts it is given.
#pragma once
#include <QString>
#include <optional>

namespace velmora {

// What each source says; nothing where it says nothing (unset, unreadable, not installed).
struct MotionFacts {
    std::optional<bool> gnomeAnimations;     // enable-animations
    std::optional<double> kdeDurationFactor; // AnimationDurationFactor: 0 is no animation at all
    std::optional<bool> gtk3Animations;      // gtk-3.0/settings.ini
    std::optional<bool> gtk4Animations;      // gtk-4.0/settings.ini
    bool operator==(const MotionFacts &) const = default;
};

struct MotionDecision {
    bool reduced = false;
    QString reason; // the source that asked for less motion, for the log ("KDE AnimationDurationFactor 0")
    bool operator==(const MotionDecision &) const = default;
};

MotionDecision motionDecision(const MotionFacts &facts);

// The last value of `key` in `group` of an INI text (KDE's and GTK's files): "key = value" lines,
// '#' and ';' comments, KDE's "[$i]" flags after a group or key name ignored.
std::optional<QString> iniValue(const QString &text, const QString &group, const QString &key);

// A boolean as GTK and `gsettings get` write it: true/false, yes/no, 1/0 (any case); else nothing.
std::optional<bool> settingsBoolean(const QString &value);

// AnimationDurationFactor of a kdeglobals text; nothing when absent or not a finite number.
std::optional<double> kdeAnimationFactor(const QString &kdeglobals);

// gtk-enable-animations of a GTK settings.ini text.
std::optional<bool> gtkEnableAnimations(const QString &settingsIni);

} // namespace velmora
