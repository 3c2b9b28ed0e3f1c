// Names, number texts and the identifier aliases shared with Quillfeed.
#include <gtest/gtest.h>

#include "core/AppNames.h"
#include "core/BundleAliases.h"
#include "core/DecimalText.h"
#include "logic/BundleAliases.h" // Quillfeed's own copy of the table

using namespace velmora;

TEST(DecimalText, ShortestTextThatReadsBack)
{
    const std::pair<double, const char *> rows[] = {
        {61.5, "61.5"}, {61, "61.0"}, {42, "42.0"}, {0, "0.0"}, {0.1, "0.1"}, {-3, "-3.0"},
        {1.0 / 3, "0.3333333333333333"}, {1e21, "1e+21"}, {123456.789, "123456.789"},
    };
    for (auto &[value, text] : rows) {
        EXPECT_EQ(shortestDecimalText(value), QString::fromLatin1(text)) << text;
        EXPECT_EQ(shortestDecimalText(value).toDouble(), value) << text;
    }
}

TEST(AppNames, FallbackAndCleaning)
{
    const std::pair<const char *, const char *> rows[] = {
        {"com.example.fooplayer", "Fooplayer"}, {"vlc", "Vlc"}, {"org.gnome.Rhythmbox3", "Rhythmbox3"},
        {"com.example.", "Example"}, {"...", "..."}, {"", ""}, {"a.b.MIXED case", "Mixed Case"},
    };
    for (auto &[id, name] : rows)
        EXPECT_EQ(fallbackAppName(QString::fromLatin1(id)), QString::fromLatin1(name)) << id;
    EXPECT_EQ(cleanedAppName(QStringLiteral("Foo.app Player.app")), "Foo Player");
}

TEST(BundleAliases, BothDeliverablesHoldTheSameTable)
{
    std::size_t count = 0;
    const quillfeed::BundleAlias *helper = quillfeed::bundleAliases(&count);
    const auto app = bundleAliases();
    ASSERT_EQ(app.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_STREQ(app[i].desktopEntry, helper[i].desktopEntry);
        EXPECT_STREQ(app[i].bundle, helper[i].bundle);
    }
}

TEST(BundleAliases, BothDirections)
{
    EXPECT_EQ(bundleForDesktopEntry("spotify"), "com.spotify.client");
    EXPECT_EQ(bundleForDesktopEntry("google-chrome"), "com.google.Chrome");
    EXPECT_EQ(bundleForDesktopEntry("vlc"), "vlc");
    EXPECT_EQ(desktopEntriesForBundle("com.spotify.client"), (QStringList{"spotify", "com.spotify.Client", "com.spotify.client"}));
    EXPECT_EQ(desktopEntriesForBundle("org.mozilla.firefox"), (QStringList{"firefox", "firefox-esr", "org.mozilla.firefox"}));
    EXPECT_EQ(desktopEntriesForBundle("vlc"), QStringList{"vlc"});
}
