// The settings: defaults on an empty file, the presence rule, the derived right side and the
// launcher list; writes that reach the file, and edits of the file that reach the app.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

namespace {
// Replaces the file's whole text, as an editor would.
void writeFile(const QString &path, const QByteArray &text)
{
    // The file closes when this function returns, so the text is on disk before the caller reads
    // it or waits for the change.
    QFile file(path);
    // A failed ASSERT leaves only this helper: it is recorded as a failure, but the calling test
    // runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Every announcement of `settings`, in order.
struct Announcements {
    // The connected lambda holds this object's address, so an instance must stay where it was
    // built for as long as the settings can announce a change.
    explicit Announcements(Settings &settings)
    {
        QObject::connect(&settings, &Settings::changed, &settings, [this](const QStringList &keys) { calls << keys; });
    }
    // Joins the calls into one list in the order heard and keeps repeats: calls of {a} and {b, a}
    // give a, b, a. Use it to ask whether a key was announced, and the calls themselves to ask how
    // often.
    QStringList allKeys() const
    {
        QStringList keys;
        for (const QStringList &call : calls)
            keys << call;
        return keys;
    }
    // One entry for each signal, not for each key, so its size counts announcements.
    QList<QStringList> calls;
};
} // namespace

// Nothing is written first, so each value read here is a fallback. A changed default has to be
// changed here as well.
TEST(Settings, AnEmptyFileGivesEveryDefault)
{
    test::ScratchSettings scratch;
    const Settings &s = scratch.settings;
    struct Row { BoolKey key; bool expected; };
    const Row rows[] = {
        {Settings::showPill, true},       {Settings::strictHover, true},     {Settings::liquidGlass, false},
        {Settings::mediaKeys, true},      {Settings::askedForAccessibility, false},
        {Settings::showInDock, false},    {Settings::showInMenuBar, true},   {Settings::youtubeChrome, false},
        {Settings::youtubeSafari, false}, {Settings::systemNowPlaying, true}, {Settings::spotifyForgetPending, false},
    };
    // Each key carries its own name, which tells the rows apart when one fails.
    for (const Row &row : rows)
        EXPECT_EQ(s.value(row.key), row.expected) << row.key.name;
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.15);
    EXPECT_DOUBLE_EQ(s.value(Settings::closeDuration), 0.35);
    EXPECT_EQ(s.value(Settings::rightSide), QStringLiteral("stats"));
    EXPECT_TRUE(s.value(Settings::apps).isEmpty());
    EXPECT_EQ(s.value(Settings::spotifyAccountsBase), QUrl(QStringLiteral("https://accounts.spotify.com")));
    EXPECT_EQ(s.value(Settings::spotifyApiBase), QUrl(QStringLiteral("https://api.spotify.com")));
    EXPECT_EQ(s.value(Settings::faviconServiceBase), QUrl(QStringLiteral("https://icons.duckduckgo.com")));
    // Reading a key that isn't there gives a value but doesn't make the key present.
    EXPECT_FALSE(s.isPresent(Settings::spotifyUser));
}

// All five keys default to true. If a stored false were taken for a missing key, the default would
// come back and switch the feature on again, so both the value and the presence are checked.
TEST(Settings, ExplicitFalseOfDefaultTrueKeysStaysFalseAfterARestart)
{
    test::ScratchSettings scratch;
    for (const BoolKey &key : {Settings::mediaKeys, Settings::showInMenuBar, Settings::systemNowPlaying,
                               Settings::showPill, Settings::strictHover}) {
        scratch.settings.set(key, false);
        EXPECT_FALSE(scratch.settings.value(key)) << key.name;
    }
    scratch.settings.set(Settings::hoverDuration, 0.5);
    // The writes must be in the file before a second object opens it, or that object could read
    // the state from before them.
    scratch.settings.flush();

    // A second object on the same path plays the part of the next start: it knows only what the
    // file holds.
    const Settings again(scratch.settings.fileName());
    for (const BoolKey &key : {Settings::mediaKeys, Settings::showInMenuBar, Settings::systemNowPlaying,
                               Settings::showPill, Settings::strictHover}) {
        EXPECT_FALSE(again.value(key)) << key.name;
        EXPECT_TRUE(again.isPresent(key)) << key.name;
    }
    EXPECT_DOUBLE_EQ(again.value(Settings::hoverDuration), 0.5);
}

TEST(Settings, ValuesWrittenByHandReadAsAPersonWouldExpect)
{
    test::ScratchSettings scratch;
    // The file's text uses the spellings a person might type: no and 0 for off, yes and 1 for on.
    // showPill, liquidGlass and mediaKeys go against their defaults, so a line that wasn't
    // understood would show.
    writeFile(scratch.settings.fileName(), "[General]\nshowPill=no\nstrictHover=1\nliquidGlass=yes\nmediaKeys=0\n"
                                           "hoverDuration=0.4\n");
    // Built after the file was written, so it reads the text at once and the test needn't wait for
    // a change to be noticed.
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
    // Both times get the same text, but a text that isn't a number gives each its own default,
    // hence the two expected columns.
    struct Row {
        const char *text;
        double hover;
        double close;
    };
    // The range is 0 to 10 seconds: -2 reads as 0 and 600 as 10. Text that is no number gives the
    // default, not an end of the range. "nan" needs a check of its own, because it parses as a
    // number and every comparison with it is false, so a plain clamp would let it through.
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
        // A new object for each file reads it from the start, so no earlier row's value can
        // linger.
        const Settings s(file);
        EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), row.hover) << row.text;
        EXPECT_DOUBLE_EQ(s.value(Settings::closeDuration), row.close) << row.text;
    }
}

// Each kind of key, read from a file holding a good value, a bad one (out of range, unknown,
// malformed) or none: the check is the key's own, so no reader repeats it.
TEST(Settings, EachKindOfKeyChecksWhatItReads)
{
    // The value as text, so one table holds every kind.
    const auto shown = [](const auto &key) {
        // Keys of different kinds have different types, so each is wrapped in a function of one
        // common type to fit in a single table. The key is captured by copy because the function
        // outlives the call that made it.
        return std::function<QString(const Settings &)>([key](const Settings &s) {
            // The value is const here, so its declared type is too. Without the decay below, none
            // of the type comparisons would match.
            const auto v = s.value(key);
            using V = std::decay_t<decltype(v)>;
            // The branches that don't apply are dropped at compile time, which is needed because a
            // bool, for one, has no join. What is left at the end is plain text.
            if constexpr (std::is_same_v<V, bool>)
                return QString::fromLatin1(v ? "on" : "off");
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v);
            else if constexpr (std::is_same_v<V, QStringList>)
                return v.join(QLatin1Char('|'));
            else if constexpr (std::is_same_v<V, QUrl>)
                return v.toString();
            else
                return v;
        });
    };
    QString six, eight;
    for (int i = 1; i <= 8; ++i)
        (i <= 6 ? six : eight) += QStringLiteral("/a%1.desktop|").arg(i);
    // Drops the last "|", so the text matches what joining the first six paths gives.
    six.chop(1);
    struct Row {
        const char *name;
        // Written into the file as it stands, so the INI rules of QSettings apply: a comma outside
        // quotes makes a list, and a backslash with n inside quotes is a line break.
        const char *file; // the lines under [General]
        std::function<QString(const Settings &)> read;
        QString expected;
    };
    // What a bad value turns into depends on the kind of key. A switch gives its default, a time
    // the nearer end, a text that reads as a list gives nothing, and an unknown choice is kept as
    // written. A missing choice first asks the older showStats switch. A list is cut to six. A bad
    // address gives the default, except for one that may be off: there a bad or empty one means
    // off, and only a missing key gives the default.
    const Row rows[] = {
        {"switch, good", "showPill=no", shown(Settings::showPill), "off"},
        {"switch, not a switch", "showPill=maybe", shown(Settings::showPill), "on"},
        {"switch, missing", "", shown(Settings::showPill), "on"},
        {"time, good", "closeDuration=0.5", shown(Settings::closeDuration), "0.5"},
        {"time, out of range", "closeDuration=-1", shown(Settings::closeDuration), "0"},
        {"time, missing", "", shown(Settings::closeDuration), "0.35"},
        {"text, good and trimmed", "spotifyClientID=\"  client-7 \\n\"", shown(Settings::spotifyClientID), "client-7"},
        {"text, a list", "screen=HDMI-1, eDP-1", shown(Settings::screen), ""},
        {"text, missing", "", shown(Settings::spotifyUser), ""},
        {"choice, good", "rightSide=apps", shown(Settings::rightSide), "apps"},
        {"choice, unknown word kept as written", "rightSide=sideways", shown(Settings::rightSide), "sideways"},
        {"choice, missing", "", shown(Settings::rightSide), "stats"},
        {"choice, missing with the older switch off", "showStats=false", shown(Settings::rightSide), "none"},
        {"list, good", "apps=/a1.desktop, /a2.desktop", shown(Settings::apps), "/a1.desktop|/a2.desktop"},
        {"list, too long", "apps=/a1.desktop, /a2.desktop, /a3.desktop, /a4.desktop, /a5.desktop, /a6.desktop, "
                           "/a7.desktop, /a8.desktop",
         shown(Settings::apps), six},
        {"list, missing", "", shown(Settings::apps), ""},
        {"address, good", "spotifyApiBase=http://127.0.0.1:8080", shown(Settings::spotifyApiBase), "http://127.0.0.1:8080"},
        {"address, not one", "spotifyApiBase=file:///etc", shown(Settings::spotifyApiBase), "https://api.spotify.com"},
        {"address, empty", "spotifyApiBase=", shown(Settings::spotifyApiBase), "https://api.spotify.com"},
        {"address, missing", "", shown(Settings::spotifyApiBase), "https://api.spotify.com"},
        {"address that may be off, not one", "faviconServiceBase=icons", shown(Settings::faviconServiceBase), ""},
        {"address that may be off, empty", "faviconServiceBase=", shown(Settings::faviconServiceBase), ""},
        {"address that may be off, missing", "", shown(Settings::faviconServiceBase), "https://icons.duckduckgo.com"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Row &row : rows) {
        // A file of its own per row: Qt keeps an INI file it read by its time and size.
        const QString file = dir.filePath(QStringLiteral("Velmora%1.ini").arg(++n));
        writeFile(file, QByteArray("[General]\n") + row.file + "\n");
        // The settings object lives only until this statement ends, which is enough because the
        // reader returns its own text. Both sides become standard strings so that a failure prints
        // readable words.
        EXPECT_EQ(row.read(Settings(file)).toStdString(), row.expected.toStdString()) << row.name;
    }
}

// Writes keep to what the key allows, and what they store reads back the same from the file.
TEST(Settings, WritesStoreOnlyWhatTheKeyAllows)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    s.set(Settings::spotifyClientID, QStringLiteral(" client-7\n"));
    // Stored first and emptied on the next line, so there is a key to remove.
    s.set(Settings::spotifyUser, QStringLiteral("Someone"));
    s.set(Settings::spotifyUser, QString());
    // For this key an empty address is a value of its own, meaning off, and is stored. The same
    // write to spotifyAccountsBase further down removes the key instead.
    s.set(Settings::faviconServiceBase, QUrl());
    s.set(Settings::spotifyApiBase, QUrl(QStringLiteral("http://127.0.0.1:8080")));
    s.set(Settings::spotifyAccountsBase, QUrl(QStringLiteral("http://127.0.0.1:8080")));
    s.set(Settings::spotifyAccountsBase, QUrl());
    s.flush();
    const Settings again(s.fileName());
    // Every check runs on the object that wrote and on one that read the file, so memory and disk
    // can't drift apart. The list's type is spelled out because the two pointers differ in
    // constness and it couldn't be deduced.
    for (const Settings *read : std::initializer_list<const Settings *>{&s, &again}) {
        EXPECT_EQ(read->value(Settings::spotifyClientID), QStringLiteral("client-7"));
        EXPECT_FALSE(read->isPresent(Settings::spotifyUser)) << "an empty text removes the key";
        EXPECT_TRUE(read->value(Settings::faviconServiceBase).isEmpty()) << "the service stays off";
        EXPECT_EQ(read->value(Settings::spotifyApiBase), QUrl(QStringLiteral("http://127.0.0.1:8080")));
        EXPECT_FALSE(read->isPresent(Settings::spotifyAccountsBase)) << "an empty address puts the default back";
    }
}

// With rightSide missing, showStats=false is read as "none". The answer is worked out on each read
// and isn't stored, so the key stays absent until a choice is made.
TEST(Settings, RightSideFallsBackOnShowStatsWhileAbsent)
{
    test::ScratchSettings scratch;
    writeFile(scratch.settings.fileName(), "[General]\nshowStats=false\n");
    Settings s(scratch.settings.fileName());
    EXPECT_EQ(s.value(Settings::rightSide), QStringLiteral("none"));
    EXPECT_FALSE(s.isPresent(Settings::rightSide)) << "the derived value is never written back";

    s.set(Settings::rightSide, QStringLiteral("apps"));
    EXPECT_EQ(s.value(Settings::rightSide), QStringLiteral("apps"));
    // A refused word doesn't leave the earlier "apps" in place: the key is removed, and the value
    // falls back on showStats again, which gives "none".
    s.set(Settings::rightSide, QStringLiteral("sideways"));
    EXPECT_EQ(s.value(Settings::rightSide), QStringLiteral("none")) << "a word outside the choices is not stored";
    EXPECT_FALSE(s.isPresent(Settings::rightSide));
}

TEST(Settings, AppsKeepsSixAndRejectsMixedArrays)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QStringLiteral("/usr/share/applications/app%1.desktop").arg(i);
    s.set(Settings::apps, eight);
    // The cut is made at the end of the list: app1 to app6 stay, app7 and app8 go.
    EXPECT_EQ(s.value(Settings::apps), eight.mid(0, 6));
    s.set(Settings::apps, QStringList{QStringLiteral("/one.desktop")});
    EXPECT_EQ(s.value(Settings::apps), QStringList{QStringLiteral("/one.desktop")});
    s.flush();
    // An INI file writes a list of one like a plain text, so it comes back without its list type
    // and has to be turned into a list again.
    EXPECT_EQ(Settings(s.fileName()).value(Settings::apps), QStringList{QStringLiteral("/one.desktop")}) << "a one-element list survives the file";

    // Both lists start with a good path. The expected result is an empty list, so one element of
    // the wrong type rejects the whole list and the good path isn't picked out.
    const QVariant mixed[] = {
        QVariantList{QStringLiteral("/a.desktop"), QVariantMap{{QStringLiteral("x"), 1}}},
        QVariantList{QStringLiteral("/a.desktop"), QByteArray("\x01\x02")},
    };
    for (const QVariant &value : mixed) {
        {
            // The inner block matters: QSettings writes its changes at the latest when it is
            // destroyed, which must happen before the file is read below.
            QSettings file(s.fileName(), QSettings::IniFormat);
            file.setValue(QStringLiteral("apps"), value);
        }
        EXPECT_TRUE(Settings(s.fileName()).value(Settings::apps).isEmpty());
    }
}

TEST(Settings, AnEditOfTheFileWhileRunningIsReadAndAnnounced)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    s.set(Settings::showPill, true);
    // The object's own write must be finished first, or it could land on top of the edit that
    // follows.
    s.flush();
    // Made after the first write, so it hears only what the edit causes.
    Announcements heard(s);
    writeFile(s.fileName(), "[General]\nshowPill=false\nhoverDuration=0.5\n");
    // Noticing the file takes the event loop, which this wait runs. The test stops if the edit
    // never arrives, as the checks below would tell nothing.
    ASSERT_TRUE(test::spinUntil([&] { return !s.value(Settings::showPill); }));
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.5);
    EXPECT_TRUE(heard.allKeys().contains(QStringLiteral("showPill")));
    EXPECT_TRUE(heard.allKeys().contains(QStringLiteral("hoverDuration")));

    // A second edit, after the first one replaced the file, is read too.
    writeFile(s.fileName(), "[General]\nshowPill=true\n");
    EXPECT_TRUE(test::spinUntil([&] { return s.value(Settings::showPill); }));
    // The second text leaves hoverDuration out, so the 0.5 from the first edit must not linger in
    // memory.
    EXPECT_DOUBLE_EQ(s.value(Settings::hoverDuration), 0.15) << "a key removed from the file is back at its default";
}

// A write changes memory at once and the file too, and the file's change is then reported back to
// the same object. That echo must not count as an edit from outside.
TEST(Settings, OwnWritesAreAnnouncedOnceAndNeverUndoneByTheFile)
{
    test::ScratchSettings scratch;
    Settings &s = scratch.settings;
    Announcements heard(s);
    s.set(Settings::liquidGlass, true);
    s.set(Settings::apps, QStringList{QStringLiteral("/one.desktop")});
    // No event loop has run yet, so both announcements were made inside the calls to set.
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
    // The object hasn't run the event loop since the outside edit. If it wrote its whole state
    // from memory now, strictHover=false would be lost, so the write has to be merged into the
    // file.
    s.set(Settings::showInDock, true);
    // strictHover is true by default and was never set here, so false can only come from the
    // outside edit.
    EXPECT_TRUE(test::spinUntil([&] { return !s.value(Settings::strictHover); }));
    // Gives a late file event the chance to bring back the state from before the write, which
    // would turn showInDock off again.
    test::spinFor(300);
    EXPECT_TRUE(s.value(Settings::showInDock));
    s.flush();
    // Read from the file by a new object, because memory alone could hold the value without it
    // having been saved.
    EXPECT_TRUE(Settings(s.fileName()).value(Settings::showInDock));
}

TEST(Settings, AFileMadeLaterInAFolderThatDidNotExistIsRead)
{
    QTemporaryDir home;
    // Neither the file nor its two folders exist yet, so at first there is nothing at this path
    // that could be watched.
    Settings s(home.filePath(QStringLiteral("config/Velmora/Velmora.ini")));
    EXPECT_TRUE(s.value(Settings::showPill));
    // Opening a file for writing makes no folders, so this succeeds only if the settings object
    // has created them by now.
    writeFile(s.fileName(), "[General]\nshowPill=false\n");
    EXPECT_TRUE(test::spinUntil([&] { return !s.value(Settings::showPill); }));
}
