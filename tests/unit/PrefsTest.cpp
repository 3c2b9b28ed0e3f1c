// The preferences store: defaults on a clean store, the presence rule, the derived right side
// and the launcher list. Each test starts from an empty store.
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include "core/Prefs.h"

using namespace velmora;

namespace {
// Exercises the static functions of Prefs against an INI file that is emptied before and after
// every test. Reads fall back to a default only while a key is absent, so most tests write a
// value, or leave it out, and then compare the read and the presence flag. The right side and the
// launcher list have rules of their own on top of that. The last two tests change the store from
// this thread or behind the back of Prefs and check that the next read sees it.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }
    static void clearStore()
    {
        // The temporary QSettings object is destroyed at the end of the statement, which writes
        // the cleared state to the file before the test body goes on.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"), QStringLiteral("Velmora")).clear();
    }
};
} // namespace

TEST_F(PrefsTest, CleanStoreGivesEveryDefault)
{
    struct Row { Prefs::BoolKey key; bool expected; };
    const Row rows[] = {
        {Prefs::showPill, true},       {Prefs::strictHover, true},     {Prefs::liquidGlass, false},
        {Prefs::mediaKeys, true},      {Prefs::askedForAccessibility, false},
        {Prefs::showInDock, false},    {Prefs::showInMenuBar, true},   {Prefs::youtubeChrome, false},
        {Prefs::youtubeSafari, false}, {Prefs::systemNowPlaying, true},
    };
    // The name of the key is added to the message, since the two booleans alone would not tell
    // which row failed.
    for (const Row &row : rows)
        EXPECT_EQ(Prefs::boolValue(row.key), row.expected) << row.key.name;
    EXPECT_DOUBLE_EQ(Prefs::doubleValue(Prefs::hoverDuration), 0.15);
    EXPECT_DOUBLE_EQ(Prefs::doubleValue(Prefs::closeDuration), 0.35);
    EXPECT_EQ(Prefs::rightSide(), QStringLiteral("stats"));
    EXPECT_TRUE(Prefs::apps().isEmpty());
    EXPECT_FALSE(Prefs::isPresent(QStringLiteral("spotifyUser")));
}

// A stored false and a missing key must stay distinct. A read that took false for "not set" would
// return the default of true and undo the user's choice.
TEST_F(PrefsTest, ExplicitFalseOfDefaultTrueKeysStaysFalse)
{
    for (const Prefs::BoolKey &key : {Prefs::mediaKeys, Prefs::showInMenuBar, Prefs::systemNowPlaying,
                                      Prefs::showPill, Prefs::strictHover}) {
        Prefs::setBool(QString::fromLatin1(key.name), false);
        EXPECT_FALSE(Prefs::boolValue(key)) << key.name;
        EXPECT_TRUE(Prefs::isPresent(QString::fromLatin1(key.name))) << key.name;
    }
    // A written value equal to the default is kept as written.
    Prefs::setDouble(QStringLiteral("hoverDuration"), 0.5);
    EXPECT_DOUBLE_EQ(Prefs::doubleValue(Prefs::hoverDuration), 0.5);
}

TEST_F(PrefsTest, RightSideFallsBackOnShowStatsWhileAbsent)
{
    Prefs::setBool(QStringLiteral("showStats"), false);
    EXPECT_EQ(Prefs::rightSide(), QStringLiteral("none"));
    // Saving the derived value would fix it for good, and a later change of showStats would no
    // longer have an effect.
    EXPECT_FALSE(Prefs::isPresent(QStringLiteral("rightSide"))) << "the derived value is never written back";

    Prefs::setString(QStringLiteral("rightSide"), QStringLiteral("apps"));
    // showStats is still false here, so a stored rightSide wins over the fallback.
    EXPECT_EQ(Prefs::rightSide(), QStringLiteral("apps"));
    Prefs::setString(QStringLiteral("rightSide"), QStringLiteral("sideways"));
    // The getter does not check the string, so its callers have to cope with values they do not
    // know.
    EXPECT_EQ(Prefs::rightSide(), QStringLiteral("sideways")) << "any stored string is returned as stored";
}

TEST_F(PrefsTest, AppsKeepsSixAndRejectsMixedArrays)
{
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("/usr/share/applications/app%1.desktop").arg(i);
    Prefs::setApps(eight);
    // The first six survive in their order; the seventh and eighth are dropped.
    EXPECT_EQ(Prefs::apps(), eight.mid(0, 6));

    Prefs::setApps({QStringLiteral("/one.desktop")});
    EXPECT_EQ(Prefs::apps(), QStringList{QStringLiteral("/one.desktop")});

    // One item that is not a string discards the whole list, including the valid path before it.
    Prefs::setValue(QStringLiteral("apps"),
                    QVariantList{QStringLiteral("/a.desktop"), QVariantMap{{QStringLiteral("x"), 1}}});
    EXPECT_TRUE(Prefs::apps().isEmpty());
    // QVariant can convert a byte array to a string, so a mere test for convertibility would
    // accept this list.
    Prefs::setValue(QStringLiteral("apps"), QVariantList{QStringLiteral("/a.desktop"), QByteArray("\x01\x02")});
    EXPECT_TRUE(Prefs::apps().isEmpty());
}

TEST_F(PrefsTest, WritesAreSeenByReadsOnOtherThreads)
{
    Prefs::setBool(QStringLiteral("showPill"), false);
    // Starts as true so that the check fails if the thread does not store what it read. The join
    // comes before that check, so the two threads do not touch the variable at once.
    bool seen = true;
    std::thread reader([&] { seen = Prefs::boolValue(Prefs::showPill); });
    reader.join();
    EXPECT_FALSE(seen);
}

TEST_F(PrefsTest, AnEditOfTheFileWhileRunningIsReadAtTheNextUse)
{
    // The write and the read come first so that Prefs has already used the old value when the file
    // changes.
    Prefs::setBool(QString::fromLatin1(Prefs::showPill.name), true);
    ASSERT_TRUE(Prefs::boolValue(Prefs::showPill));
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                                   QStringLiteral("Velmora")).fileName();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QSettings keeps keys without a group under [General] in an INI file. Both values differ from
    // what a read gave before: showPill was true, and hoverDuration would default to 0.15.
    file.write("[General]\nshowPill=false\nhoverDuration=0.5\n");
    file.close();
    EXPECT_FALSE(Prefs::boolValue(Prefs::showPill));
    EXPECT_DOUBLE_EQ(Prefs::doubleValue(Prefs::hoverDuration), 0.5);
}
