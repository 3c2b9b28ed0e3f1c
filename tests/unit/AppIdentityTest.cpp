// Names, number texts, and the identifier aliases and player rule shared with Quillfeed.
#include <gtest/gtest.h>
#include <map>

#include "core/AppNames.h"
#include "core/BundleAliases.h"
#include "core/DecimalText.h"
#include "core/PlayerIdentity.h"
#include "logic/BundleAliases.h" // Quillfeed's own copy of the table
#include "logic/PlayerIdentity.h"

using namespace velmora;

TEST(DecimalText, ShortestTextThatReadsBack)
{
    // Whole numbers keep a ".0" so the text still reads as a decimal, while 1e21 goes to exponent
    // form without one. 1.0 / 3 needs all sixteen digits: one fewer would read back as a different
    // double.
    const std::pair<double, const char *> rows[] = {
        {61.5, "61.5"}, {61, "61.0"}, {42, "42.0"}, {0, "0.0"}, {0.1, "0.1"}, {-3, "-3.0"},
        {1.0 / 3, "0.3333333333333333"}, {1e21, "1e+21"}, {123456.789, "123456.789"},
    };
    for (auto &[value, text] : rows) {
        EXPECT_EQ(shortestDecimalText(value), QString::fromLatin1(text)) << text;
        // Compared exactly, with no tolerance, because the text must give back the very same
        // double.
        EXPECT_EQ(shortestDecimalText(value).toDouble(), value) << text;
    }
}

TEST(AppNames, FallbackAndCleaning)
{
    // The name is the last non-empty part between dots, so "com.example." falls back to "example".
    // An id of dots alone has no such part and comes back unchanged. Each word gets a capital and
    // the rest goes lower case: "MIXED case" becomes "Mixed Case".
    const std::pair<const char *, const char *> rows[] = {
        {"com.example.fooplayer", "Fooplayer"}, {"vlc", "Vlc"}, {"org.gnome.Rhythmbox3", "Rhythmbox3"},
        {"com.example.", "Example"}, {"...", "..."}, {"", ""}, {"a.b.MIXED case", "Mixed Case"},
    };
    for (auto &[id, name] : rows)
        EXPECT_EQ(fallbackAppName(QString::fromLatin1(id)), QString::fromLatin1(name)) << id;
    // The ending is dropped from every word, not just from the end of the text.
    EXPECT_EQ(cleanedAppName(QStringLiteral("Foo.app Player.app")), "Foo Player");
}

TEST(BundleAliases, BothDeliverablesHoldTheSameTable)
{
    std::size_t count = 0;
    const quillfeed::BundleAlias *helper = quillfeed::bundleAliases(&count);
    const auto app = bundleAliases();
    // An ASSERT, because the loop indexes both tables by the application's size or the helper's
    // count alike; with unequal lengths it would read past the shorter one.
    ASSERT_EQ(app.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // Compares characters, since the two tables are separate arrays. Going index by index also
        // makes the order of the rows part of the agreement.
        EXPECT_STREQ(app[i].desktopEntry, helper[i].desktopEntry);
        EXPECT_STREQ(app[i].bundle, helper[i].bundle);
    }
}

TEST(BundleAliases, BothDirections)
{
    EXPECT_EQ(bundleForDesktopEntry("spotify"), "com.spotify.client");
    EXPECT_EQ(bundleForDesktopEntry("google-chrome"), "com.google.Chrome");
    EXPECT_EQ(bundleForDesktopEntry("vlc"), "vlc");
    // The reverse direction gives several candidates, with the bundle identifier itself last. Two
    // of these differ only in the case of one letter and both stay, so duplicates are judged
    // case-sensitively.
    EXPECT_EQ(desktopEntriesForBundle("com.spotify.client"), (QStringList{"spotify", "com.spotify.Client", "com.spotify.client"}));
    EXPECT_EQ(desktopEntriesForBundle("org.mozilla.firefox"), (QStringList{"firefox", "firefox-esr", "org.mozilla.firefox"}));
    EXPECT_EQ(desktopEntriesForBundle("vlc"), QStringList{"vlc"});
}

// One table of players, applied by the application's rule and by Quillfeed's.
TEST(PlayerIdentity, BothDeliverablesNameAPlayerAlike)
{
    // Installed entries: id -> Name.
    const std::map<std::string, std::string> installed{
        {"chromium", "Chromium"}, {"org.example.Tuner", "Tuner"}, {"vlc", "VLC media player"}};
    struct Row {
        const char *busName, *desktopEntry, *identity, *expected;
    };
    // An installed id taken from the bus name is used as it stands. "tuner_app" is not installed,
    // so the Identity "Tuner" is looked up among the names and gives "org.example.Tuner"; "foo"
    // loses to "vlc" the same way. For Firefox neither lookup finds anything, so the bus name's
    // "firefox" is kept and then aliased.
    const Row rows[] = {
        {"org.mpris.MediaPlayer2.vlc", "vlc", "VLC media player", "vlc"},                    // stated
        {"org.mpris.MediaPlayer2.spotify", "spotify", "Spotify", "com.spotify.client"},      // stated, aliased
        {"org.mpris.MediaPlayer2.chromium.instance4242", "", "Chromium", "org.chromium.Chromium"}, // bus name, aliased
        {"org.mpris.MediaPlayer2.tuner_app.instance7", "", "Tuner", "org.example.Tuner"},    // Identity = Name
        {"org.mpris.MediaPlayer2.firefox.instance_1_23", "", "Mozilla Firefox", "org.mozilla.firefox"}, // nothing installed
        {"org.mpris.MediaPlayer2.electronapp", "", "", "electronapp"},                       // nothing at all
        {"org.mpris.MediaPlayer2.foo", "", "VLC media player", "vlc"},                       // Identity names vlc
        {"org.mpris.MediaPlayer2.org.example.Radio.instance3", "", "", "org.example.Radio"}, // dotted: kept whole
    };
    // Both lookups read the same map, so differing answers can only come from the two rules. They
    // hold it by reference and must not outlive it.
    DesktopEntryLookup appLookup{
        [&](const QString &id) { return installed.count(id.toStdString()) > 0; },
        [&](const QString &name) -> std::optional<QString> {
            for (const auto &[id, n] : installed)
                if (n == name.toStdString())
                    return QString::fromStdString(id);
            return std::nullopt;
        }};
    quillfeed::DesktopEntryLookup helperLookup{
        [&](const std::string &id) { return installed.count(id) > 0; },
        [&](const std::string &name) -> std::optional<std::string> {
            for (const auto &[id, n] : installed)
                if (n == name)
                    return id;
            return std::nullopt;
        }};
    for (const Row &r : rows) {
        // Each rule is held to the expected text rather than to the other's answer, so a mistake
        // shared by both still fails.
        EXPECT_EQ(playerAppID({r.busName, r.desktopEntry, r.identity}, appLookup), QString::fromLatin1(r.expected)) << r.busName;
        EXPECT_EQ(quillfeed::playerBundle({r.busName, r.desktopEntry, r.identity}, helperLookup), r.expected) << r.busName;
    }
    EXPECT_EQ(desktopEntryFromBusName("org.mpris.MediaPlayer2.mpv.instance99"), "mpv");
}
