// The VELMORA_ switches as read once at start: "1" alone switches on, numbers are checked here.
#include <QHash>
#include <gtest/gtest.h>

#include "core/Switches.h"

using namespace velmora;

namespace {
// Stands in for the process environment, so results don't depend on how the test was started. A
// name missing from the hash gives nullopt, while a present name keeps its value even when empty.
// The sample track test depends on that difference.
Switches readFrom(const QHash<QString, QString> &environment)
{
    return Switches::read([&](const char *name) -> std::optional<QString> {
        const auto found = environment.constFind(QString::fromLatin1(name));
        return found == environment.cend() ? std::nullopt : std::optional(*found);
    });
}
} // namespace

TEST(Switches, OnlyExactlyOneSwitchesOn)
{
    // The near misses show that the text is compared as it stands: trimming would let " 1"
    // through, and parsing a number would let "01" through.
    for (const char *value : {"1", "true", "yes", "01", " 1", ""}) {
        const Switches s = readFrom({{QStringLiteral("VELMORA_DRYKEYS"), QString::fromLatin1(value)},
                                     {QStringLiteral("VELMORA_SHOW"), QString::fromLatin1(value)}});
        const bool on = QLatin1String(value) == QLatin1String("1");
        EXPECT_EQ(s.dryKeys, on) << value;
        EXPECT_EQ(s.showPinned, on) << value;
    }
    EXPECT_FALSE(readFrom({}).forceXWayland);
}

TEST(Switches, NumbersOutsideTheirRangeAreNoSwitch)
{
    struct Row {
        const char *value;
        std::optional<double> poll;
        std::optional<int> tabs;
    };
    // Each text goes to both switches, which accept different ranges. "0" is no poll time but is a
    // valid tab count, "3.5" is a poll time but no whole number, and "7200" is refused only as a
    // poll time.
    const Row rows[] = {
        {"12", 12.0, 12}, {"0", std::nullopt, 0},        {"-2", std::nullopt, std::nullopt},
        {"3.5", 3.5, std::nullopt}, {"many", std::nullopt, std::nullopt}, {"7200", std::nullopt, 7200},
    };
    for (const Row &row : rows) {
        const Switches s = readFrom({{QStringLiteral("VELMORA_TEST_POLL"), QString::fromLatin1(row.value)},
                                     {QStringLiteral("VELMORA_TEST_STRIP"), QString::fromLatin1(row.value)}});
        EXPECT_EQ(s.pollSeconds, row.poll) << row.value;
        EXPECT_EQ(s.sampleTabs, row.tabs) << row.value;
    }
}

// An empty sample text is the user's, unset falls back to the built-in sample.
TEST(Switches, TheSampleTrackKeepsAnEmptyTextApartFromAnUnsetOne)
{
    const Switches s = readFrom({{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///cover.png")},
                                 {QStringLiteral("VELMORA_FAKE_TITLE"), QString()}});
    EXPECT_EQ(s.fakeArt, QStringLiteral("file:///cover.png"));
    // An engaged optional holding an empty text differs from nullopt, so this fails if an empty
    // value is treated as unset.
    EXPECT_EQ(s.fakeTitle, std::optional<QString>(QString()));
    EXPECT_FALSE(s.fakeArtist.has_value());
}
