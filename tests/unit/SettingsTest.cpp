// The settings: defaults on an empty file, the presence rule, the derived right side and the
// launcher list; writes that reach the file, and edits of the file that reach the app.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Replaces the file's whole text, as an editor would.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Every announcement of `settings`, in order.
struct Announcements {
    explicit Announcements(Settings &settings)
    {
        QObject::connect(&settings, &Settings::changed, &settings, [this](const QStringList &keys) { calls << keys; });
    }
    QStringList allKeys() const
    {
        QStringList keys;
        for (const QStringList &call : calls)
            keys << call;
        return keys;
    }
    QList<QStringList> calls;
};
} // namespace

TEST(Settings, AnEmptyFileGivesEveryDefault)
{
    test::ScratchSettings scratch;
    const Settings &s = scratch.settings;
    struct Row { Settings::BoolKey key; bool expected; };
    const Row rows[] = {
        {Settings::showPill, true},       {Settings::strictHover, true},     {Settings::liquidGlass, false},
        {Settings::mediaKeys, true},      {Settings::askedForAccessibility, false},
        {Settings::showInDock, false},    {Settings::showInMenuBar, true},   {Settings::youtubeChrome, false},
        {Settings::youtubeSafari, false}, {Settings::systemNowPlaying, true}, {Settings::spotifyForgetPending, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(s.value(row.key), row.expected) << row.key.name;
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.15);
    EXPECT_DOUBLE_EQ(s.value(Settings::closeDuration), 0.35);
    EXPECT_EQ(s.rightSide(), QStringLiteral("stats"));
    EXPECT_TRUE(s.apps().isEmpty());
    EXPECT_EQ(s.spotifyAccountsBase(), QUrl(QStringLiteral("https://accounts.spotify.com")));
    EXPECT_EQ(s.spotifyApiBase(), QUrl(QStringLiteral("https://api.spotify.com")));
    EXPECT_EQ(s.faviconServiceBase(), QStringLiteral("https://icons.duckduckgo.com"));
    EXPECT_FALSE(s.isPresent(QStringLiteral("spotifyUser")));
}

TEST(Settings, ExplicitFalseOfDefaultTrueKeysStaysFalseAfterARestart)
{
    test::ScratchSettings scratch;
    for (const Settings::BoolKey &key : {Settings::mediaKeys, Settings::showInMenuBar, Settings::systemNowPlaying,
                                         Settings::showPill, Settings::strictHover}) {
        scratch.settings.set(key, false);
        EXPECT_FALSE(scratch.settings.value(key)) << key.name;
    }
    scratch.settings.set(Settings::hoverDuration, 0.5);
    scratch.settings.flush();

    const Settings again(scratch.settings.fileName());
    for (const Settings::BoolKey &key : {Settings::mediaKeys, Settings::showInMenuBar, Settings::systemNowPlaying,
                                         Settings::showPill, Settings::strictHover}) {
        EXPECT_FALSE(again.value(key)) << key.name;
        EXPECT_TRUE(again.isPresent(QString::fromLatin1(key.name))) << key.name;
    }
    EXPECT_DOUBLE_EQ(again.value(Settings::hoverDuration), 0.5);
}

TEST(Settings, ValuesWrittenByHandReadAsAPersonWouldExpect)
{
    test::ScratchSettings scratch;
    writeFile(scratch.settings.fileName(), "[General]\nshowPill=no\nstrictHover=1\nliquidGlass=yes\nmediaKeys=0\n"
                                           "hoverDuration=0.4\n");
    const Settings s(scratch.settings.fileName());
    EXPECT_FALSE(s.value(Settings::showPill));
    EXPECT_TRUE(s.value(Settings::strictHover));
    EXPECT_TRUE(s.value(Settings::liquidGlass));
    EXPECT_FALSE(s.value(Settings::mediaKeys));
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.4);
}

// Times are checked where they are read: no caller clamps them again.
TEST(Settings, TimesOutsideTheirRangeReadAsTheNearerEnd)
{
    struct Row {
        const char *text;
        double hover;
        double close;
    };
    const Row rows[] = {
        {"0.5", 0.5, 0.5},     {"1.0", 1.0, 1.0}, // beyond the slider, as a file may ask
        {"-2", 0, 0},          {"600", 10, 10},   {"not a number", 0.15, 0.35},
        {"nan", 0.15, 0.35},   {" 0.25 ", 0.25, 0.25},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Row &row : rows) {
        // A file of its own per row: Qt keeps an INI file it read by its time and size.
        const QString file = dir.filePath(QStringLiteral("Velmora%1.ini").arg(++n));
        writeFile(file, QByteArray("[General]\nhoverDuration=") + row.text + "\ncloseDuration=" + row.text + "\n");
        const Settings s(file);
        EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), row.hover) << row.text;
        EXPECT_DOUBLE_EQ(s.value(Settings::closeDuration), row.close) << row.text;
    }
}

TEST(Settings, RightSideFallsBackOnShowStatsWhileAbsent)
{
    test::ScratchSettings scratch;
    writeFile(scratch.settings.fileName(), "[General]\nshowStats=false\n");
    Settings s(scratch.settings.fileName());
    EXPECT_EQ(s.rightSide(), QStringLiteral("none"));
    EXPECT_FALSE(s.isPresent(QStringLiteral("rightSide"))) << "the derived value is never written back";

    s.setRightSide(QStringLiteral("apps"));
    EXPECT_EQ(s.rightSide(), QStringLiteral("apps"));
    s.setRightSide(QStringLiteral("sideways"));
    EXPECT_EQ(s.rightSide(), QStringLiteral("sideways")) << "any stored string is returned as stored";
}

TEST(Settings, AppsKeepsSixAndRejectsMixedArrays)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("/usr/share/applications/app%1.desktop").arg(i);
    s.setApps(eight);
    EXPECT_EQ(s.apps(), eight.mid(0, 6));
    s.setApps({QStringLiteral("/one.desktop")});
    EXPECT_EQ(s.apps(), QStringList{QStringLiteral("/one.desktop")});
    s.flush();
    EXPECT_EQ(Settings(s.fileName()).apps(), QStringList{QStringLiteral("/one.desktop")}) << "a one-element list survives the file";

    const QVariant mixed[] = {
        QVariantList{QStringLiteral("/a.desktop"), QVariantMap{{QStringLiteral("x"), 1}}},
        QVariantList{QStringLiteral("/a.desktop"), QByteArray("\x01\x02")},
    };
    for (const QVariant &value : mixed) {
        {
            QSettings file(s.fileName(), QSettings::IniFormat);
            file.setValue(QStringLiteral("apps"), value);
        }
        EXPECT_TRUE(Settings(s.fileName()).apps().isEmpty());
    }
}

TEST(Settings, AnEditOfTheFileWhileRunningIsReadAndAnnounced)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    s.set(Settings::showPill, true);
    s.flush();
    Announcements heard(s);
    writeFile(s.fileName(), "[General]\nshowPill=false\nhoverDuration=0.5\n");
    ASSERT_TRUE(test::spinUntil([&] { return !s.value(Settings::showPill); }));
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.5);
    EXPECT_TRUE(heard.allKeys().contains(QStringLiteral("showPill")));
    EXPECT_TRUE(heard.allKeys().contains(QStringLiteral("hoverDuration")));

    // A second edit, after the first one replaced the file, is read too.
    writeFile(s.fileName(), "[General]\nshowPill=true\n");
    EXPECT_TRUE(test::spinUntil([&] { return s.value(Settings::showPill); }));
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.15) << "a key removed from the file is back at its default";
}

TEST(Settings, OwnWritesAreAnnouncedOnceAndNeverUndoneByTheFile)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    Announcements heard(s);
    s.set(Settings::liquidGlass, true);
    s.setApps({QStringLiteral("/one.desktop")});
    ASSERT_EQ(heard.calls.size(), 2);
    EXPECT_EQ(heard.calls.at(0), QStringList{QStringLiteral("liquidGlass")});
    s.set(Settings::liquidGlass, true);
    EXPECT_EQ(heard.calls.size(), 2) << "an unchanged value is no change";

    // The file's own change events for these writes arrive later: they must not announce or undo them.
    test::spinFor(300);
    EXPECT_EQ(heard.calls.size(), 2);
    EXPECT_TRUE(s.value(Settings::liquidGlass));

    // An outside edit and a write racing: both survive.
    writeFile(s.fileName(), QByteArray("[General]\nliquidGlass=true\napps=/one.desktop\nstrictHover=false\n"));
    s.set(Settings::showInDock, true);
    EXPECT_TRUE(test::spinUntil([&] { return !s.value(Settings::strictHover); }));
    test::spinFor(300);
    EXPECT_TRUE(s.value(Settings::showInDock));
    s.flush();
    EXPECT_TRUE(Settings(s.fileName()).value(Settings::showInDock));
}

TEST(Settings, AFileMadeLaterInAFolderThatDidNotExistIsRead)
{
    QTemporaryDir home;
    Settings s(home.filePath(QStringLiteral("config/Velmora/Velmora.ini")));
    EXPECT_TRUE(s.value(Settings::showPill));
    writeFile(s.fileName(), "[General]\nshowPill=false\n");
    EXPECT_TRUE(test::spinUntil([&] { return !s.value(Settings::showPill); }));
}
