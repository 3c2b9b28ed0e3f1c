// Less motion: the rule over what GNOME, KDE and GTK say, and the readers of their settings texts.
#include <gtest/gtest.h>

#include "core/ReducedMotion.h"

using namespace velmora;

// Facts are positional: GNOME's switch, KDE's factor, then GTK 3's and GTK 4's switches. An empty
// value means the source said nothing, which must not read as off, so "nothing known" and "all on"
// both expect the default decision. A decision for less motion carries its reason, and with all
// four sources off the text names GNOME.
TEST(ReducedMotion, AnySourceSwitchedOffAsksForLessMotion)
{
    struct Row {
        const char *name;
        MotionFacts facts;
        MotionDecision expected;
    } rows[] = {
        {"nothing known", {}, {}},
        {"all on", {true, 1.0, true, true}, {}},
        {"GNOME off", {false, {}, {}, {}}, {true, "GNOME enable-animations false"}},
        {"KDE factor 0", {{}, 0.0, {}, {}}, {true, "KDE AnimationDurationFactor 0"}},
        {"KDE slower, not off", {{}, 0.25, {}, {}}, {}},
        {"KDE faster than zero is still motion", {{}, 0.01, {}, {}}, {}},
        {"GTK 3 off", {{}, {}, false, {}}, {true, "GTK 3 gtk-enable-animations 0"}},
        {"GTK 4 off", {{}, {}, true, false}, {true, "GTK 4 gtk-enable-animations 0"}},
        {"GNOME on but GTK 3 off", {true, 1.0, false, true}, {true, "GTK 3 gtk-enable-animations 0"}},
        {"GNOME named first when several are off", {false, 0.0, false, false}, {true, "GNOME enable-animations false"}},
    };
    // KDE's factor asks for less motion at exactly 0: 0.25 and even 0.01 still expect the default
    // decision, so a rule that rounded or used a threshold would fail here.
    for (const Row &r : rows)
        EXPECT_EQ(motionDecision(r.facts), r.expected) << r.name;
}

// The reader must tell "the user set 1" from "nothing usable is set", so it returns an empty
// optional instead of a default factor. The key counts inside the KDE group alone, matched whole.
// When it is repeated, as 0 and then 1, the answer is 1.0.
TEST(ReducedMotion, KdeglobalsFactor)
{
    struct Row {
        const char *name, *text;
        std::optional<double> factor;
    } rows[] = {
        {"set to 0", "[General]\nColorScheme=Breeze\n\n[KDE]\nAnimationDurationFactor=0\n", 0.0},
        {"spaces and a fraction", "[KDE]\n  AnimationDurationFactor = 0.5  \n", 0.5},
        {"immutable flag on the key", "[KDE]\nAnimationDurationFactor[$i]=0\n", 0.0},
        {"immutable flag on the group", "[KDE][$i]\nAnimationDurationFactor=0\n", 0.0},
        {"the last one counts", "[KDE]\nAnimationDurationFactor=0\nAnimationDurationFactor=1\n", 1.0},
        {"another group's key", "[KDE Action Restrictions]\nAnimationDurationFactor=0\n", std::nullopt},
        {"commented out", "[KDE]\n#AnimationDurationFactor=0\n;AnimationDurationFactor=0\n", std::nullopt},
        {"a key that only starts the same", "[KDE]\nAnimationDurationFactorX=0\n", std::nullopt},
        {"not a number", "[KDE]\nAnimationDurationFactor=none\n", std::nullopt},
        {"not finite", "[KDE]\nAnimationDurationFactor=inf\n", std::nullopt},
        {"CRLF lines", "[KDE]\r\nAnimationDurationFactor=0\r\n", 0.0},
        {"empty", "", std::nullopt},
    };
    // Exact comparison of doubles is fine here, since 0, 0.5 and 1 have exact binary forms.
    for (const Row &r : rows)
        EXPECT_EQ(kdeAnimationFactor(QString::fromUtf8(r.text)), r.factor) << r.name;
}

// Three answers are possible: on, off and not said. The key has to stand under [Settings], and a
// value that is no boolean, such as "maybe", counts as not said.
TEST(ReducedMotion, GtkSettingsIni)
{
    struct Row {
        const char *name, *text;
        std::optional<bool> animations;
    } rows[] = {
        {"0", "[Settings]\ngtk-theme-name=Adwaita\ngtk-enable-animations=0\n", false},
        {"false", "[Settings]\ngtk-enable-animations = false\n", false},
        {"FALSE", "[Settings]\ngtk-enable-animations=FALSE\n", false},
        {"1", "[Settings]\ngtk-enable-animations=1\n", true},
        {"true", "[Settings]\ngtk-enable-animations=true\n", true},
        {"unset", "[Settings]\ngtk-theme-name=Adwaita\n", std::nullopt},
        {"another group", "[Other]\ngtk-enable-animations=0\n", std::nullopt},
        {"no group at all", "gtk-enable-animations=0\n", std::nullopt},
        {"not a boolean", "[Settings]\ngtk-enable-animations=maybe\n", std::nullopt},
    };
    // Comparing optionals checks presence as well as value, so an unset key read as false would
    // fail even though both test as "not on".
    for (const Row &r : rows)
        EXPECT_EQ(gtkEnableAnimations(QString::fromUtf8(r.text)), r.animations) << r.name;
}

TEST(ReducedMotion, GsettingsAnswer)
{
    // The texts keep their closing newline, so the reader has to accept the word with it.
    EXPECT_EQ(settingsBoolean(QStringLiteral("false\n")), false);
    EXPECT_EQ(settingsBoolean(QStringLiteral("true\n")), true);
    EXPECT_EQ(settingsBoolean(QString()), std::nullopt);
    // An error text must come out as unknown; taken as false it would switch the animations off on
    // a desktop that lacks the schema.
    EXPECT_EQ(settingsBoolean(QStringLiteral("No such schema “org.gnome.desktop.interface”\n")), std::nullopt);
}
