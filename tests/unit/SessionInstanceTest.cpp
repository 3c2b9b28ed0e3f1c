// The session socket's request lines, the private folder for the lock and the socket (made 0700,
// refused when it is not a real folder that only this user reaches), the claimed session's socket
// (owner-only, dropping a client that never ends its line, a start racing a look at the lock),
// and the environment that launched programs get back.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/SessionRequest.h"
#include "platform/PrivateFolder.h"
#include "platform/SessionEnvironment.h"
#include "platform/SessionInstance.h"
#include "support/Wait.h"

using namespace velmora;

// Each verb is written as a line and parsed back, so the writer and the parser cannot drift apart
// unnoticed. The literal lines are checked too, because a change made to both sides alike would
// survive the round trip.
TEST(SessionRequest, EveryVerbRoundTripsAndNothingElseIsARequest)
{
    const QList<QPair<const char *, MediaKey>> verbs = {
        {"play-pause", MediaKey::playPause}, {"next", MediaKey::next}, {"previous", MediaKey::previous},
        {"play", MediaKey::play},            {"pause", MediaKey::pause},
    };
    for (const auto &[verb, key] : verbs) {
        EXPECT_EQ(mediaKeyForVerb(QString::fromLatin1(verb)), key) << verb;
        const QByteArray line = sessionRequestLine({SessionRequest::Kind::mediaKey, key});
        EXPECT_EQ(line, QByteArray("media-key ") + verb + '\n');
        const auto back = parseSessionRequest(line);
        ASSERT_TRUE(back) << verb;
        EXPECT_EQ(back->kind, SessionRequest::Kind::mediaKey);
        EXPECT_EQ(back->key, key) << verb;
    }
    for (const auto &[word, verb] : QList<QPair<const char *, PanelVerb>>{
             {"toggle", PanelVerb::toggle}, {"open", PanelVerb::open}, {"close", PanelVerb::close}}) {
        const QByteArray line = sessionRequestLine({SessionRequest::Kind::panel, {}, verb});
        EXPECT_EQ(line, QByteArray("panel ") + word + '\n');
        const auto back = parseSessionRequest(line);
        ASSERT_TRUE(back) << word;
        EXPECT_EQ(back->kind, SessionRequest::Kind::panel);
        EXPECT_EQ(back->verb, verb) << word;
    }
    // A request built with no values at all is the one that opens the settings.
    EXPECT_EQ(sessionRequestLine({}), QByteArray("settings\n"));
    ASSERT_TRUE(parseSessionRequest("settings\n"));
    EXPECT_EQ(parseSessionRequest("settings\n")->kind, SessionRequest::Kind::settings);

    // The match is exact to the byte. Wrong case, a doubled or trailing space, a missing line
    // feed, a carriage return or anything after the line feed is refused, and a verb of one family
    // is not accepted in the other. The row with a zero byte gives its length, 16, because
    // QByteArray would otherwise stop at that byte.
    const QList<QByteArray> refused = {
        "media-key stop\n",         "media-key playPause\n",  "media-key play-pause",   "media-key  next\n",
        "media-key next \n",        "media-key next\nx",      "MEDIA-KEY next\n",       "media-key\n",
        "media-key \n",             "settings",               "settings \n",            "quit\n",
        "media-key next\r\n",       QByteArray("media-key next\0\n", 16), "",           "\n",
        "panel show\n",             "panel\n",               "panel open",             "panel  open\n",
        "panel open \n",            "PANEL open\n",          "media-key open\n",      "panel play-pause\n",
    };
    for (const QByteArray &line : refused)
        EXPECT_FALSE(parseSessionRequest(line)) << line.toHex().constData();
    EXPECT_FALSE(mediaKeyForVerb(QStringLiteral("playpause")));
}

TEST(PrivateFolder, OnlyARealFolderOfThisUserThatNobodyElseReaches)
{
    // The judgement works on plain facts, so any number can stand for this user, and other owners
    // and modes can be tried without creating folders or being root.
    const uid_t me = 1000;
    struct Row {
        const char *name;
        FolderFacts facts;
        const char *problem; // empty: fit
    };
    // The facts are whether it exists, whether it is a real folder, its owner and its mode. One
    // bit for group or others is enough to refuse it, as 0704 shows. The message prints only the
    // nine permission bits, so 01777 reads as mode 777.
    const Row rows[] = {
        {"0700 and mine", {true, true, me, 0700}, ""},
        {"missing", {false, false, 0, 0}, "it does not exist"},
        {"a file or a link", {true, false, me, 0700}, "it is not a folder"},
        {"another user's", {true, true, 1001, 0700}, "it belongs to another user (uid 1001)"},
        {"root's", {true, true, 0, 0700}, "it belongs to another user (uid 0)"},
        {"group may enter", {true, true, me, 0750}, "others may use it (mode 750)"},
        {"everyone may write", {true, true, me, 0777}, "others may use it (mode 777)"},
        {"sticky shared", {true, true, me, 01777}, "others may use it (mode 777)"},
        {"only others may read", {true, true, me, 0704}, "others may use it (mode 704)"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(privateFolderProblem(r.facts, me).value_or(QString()), QString::fromLatin1(r.problem)) << r.name;
}

TEST(PrivateFolder, MadeWhenMissingAndRefusedWhenPlantedOrOpen)
{
    QTemporaryDir root;
    const QString fresh = root.filePath(QStringLiteral("cache/velmora"));
    EXPECT_EQ(ensurePrivateFolder(fresh), std::nullopt) << "made, with its missing parent";
    // lstat looks at the path itself and does not follow a link, so the mode checked is that of
    // the folder just made.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ensurePrivateFolder(fresh), std::nullopt) << "and fit when it is there";

    const QString open = root.filePath(QStringLiteral("open"));
    // The mode is set in a separate step because the umask would take bits away from the mode
    // given when a folder is created.
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_TRUE(ensurePrivateFolder(open)) << "an open folder is never used";
    ASSERT_EQ(::lstat(QFile::encodeName(open).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u) << "nor changed";

    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fresh, link));
    // The target passed the same check above, so the link itself is the only possible reason for
    // the refusal.
    EXPECT_TRUE(ensurePrivateFolder(link)) << "a symbolic link, even to a fit folder";

    // Only root may give a folder to another owner, so the case is left out for ordinary users.
    // The mode is 0700, which leaves the owner as the only thing wrong.
    if (::geteuid() == 0) { // a folder planted by another user
        const QString planted = root.filePath(QStringLiteral("planted"));
        ASSERT_EQ(::mkdir(QFile::encodeName(planted).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        EXPECT_TRUE(ensurePrivateFolder(planted).value_or(QString()).startsWith(QStringLiteral("it belongs to another user")));
    }
}

TEST(PrivateFolder, TheSessionFolderIsNeverTheSharedTemporaryFolder)
{
    QTemporaryDir root;
    // The environment belongs to the whole process, so both values are saved here and put back at
    // the end for the tests that run later.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedCache = qgetenv("XDG_CACHE_HOME");
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    // Moving the cache folder under the temporary root keeps the fallback rows away from the
    // user's real cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));

    struct Row {
        const char *name;
        std::optional<QByteArray> runtimeDir;
        QString expected;
    };
    // The runtime folder is used when it is fit. When it is unset, or is one that others can
    // reach, such as /tmp, the answer is velmora inside the cache folder.
    const QList<Row> rows = {
        {"the runtime folder", QFile::encodeName(runtime), runtime},
        {"no runtime folder", std::nullopt, root.filePath(QStringLiteral("cache/velmora"))},
        {"a runtime folder others reach", QByteArray("/tmp"), root.filePath(QStringLiteral("cache/velmora"))},
    };
    for (const Row &r : rows) {
        if (r.runtimeDir)
            qputenv("XDG_RUNTIME_DIR", *r.runtimeDir);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(sessionFolder(), r.expected) << r.name;
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
    // qgetenv gives an empty value for an unset variable too, so an empty saved value is taken as
    // unset and the variable is removed again.
    if (savedCache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
}

namespace {

// A session of its own: a display name no other test uses, in this binary's private runtime folder.
class SessionSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDisplay = qgetenv("DISPLAY");
        // The process number keeps test binaries that run at the same time from meeting at one
        // lock and one socket.
        qputenv("DISPLAY", QByteArray(":socket-test-") + QByteArray::number(::getpid()));
        // DISPLAY has to be changed first, so that this path names the test's own session and not
        // the one the user is working in.
        base = sessionFolder() + QLatin1Char('/') + SessionInstance::sessionKey();
        ASSERT_FALSE(sessionFolder().isEmpty());
    }
    void TearDown() override
    {
        qputenv("DISPLAY", savedDisplay);
        if (savedDisplay.isEmpty())
            qunsetenv("DISPLAY");
    }

    QByteArray savedDisplay;
    QString base; // the lock's and the socket's path without their endings
};

} // namespace

TEST_F(SessionSocket, OnlyThisUserMayReachTheSocket)
{
    int status = -1;
    const auto instance = SessionInstance::claim(status);
    ASSERT_TRUE(instance);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(base + QStringLiteral(".socket")).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    // The mask 077 covers group and others only. What the owner may do is left open, and the full
    // mode is printed in octal when the check fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "mode " << std::oct << (st.st_mode & 0777);
}

TEST_F(SessionSocket, AClientThatNeverEndsItsLineIsDropped)
{
    int status = -1;
    const auto instance = SessionInstance::claim(status);
    ASSERT_TRUE(instance);
    // The limit is shortened so that the two unfinished rows are dropped well within the 3 seconds
    // the loop below waits for them.
    instance->requestTimeoutMs = 300;
    int reopened = 0;
    instance->onReopen = [&reopened] { ++reopened; };
    struct Row {
        const char *name;
        QByteArray sent;
        QByteArray answer; // empty: dropped unanswered
    };
    // A bar in `sent` marks a pause between two writes and is not sent itself. The third row shows
    // that a line arriving in pieces is put together, as long as it is complete before the time
    // limit.
    const Row rows[] = {
        {"silent", "", ""},
        {"half a line", "sett", ""},
        {"a whole line in two parts", "sett|ings\n", "ok\n"},
    };
    for (const Row &r : rows) {
        QLocalSocket client;
        client.connectToServer(base + QStringLiteral(".socket"));
        ASSERT_TRUE(client.waitForConnected(1000)) << r.name;
        for (const QByteArray &part : r.sent.split('|')) {
            client.write(part);
            client.flush();
            // The pause sends the parts as separate writes. It is 100 ms against a limit of 300,
            // so the second half of the line still arrives in time.
            test::spinFor(100);
        }
        QByteArray answer;
        // The client never closes the connection itself, so reaching the unconnected state shows
        // that the other side ended it. Bytes are gathered while waiting, and the last readAll()
        // below picks up what came in together with the close.
        EXPECT_TRUE(test::spinUntil([&] {
            answer += client.readAll();
            return client.state() == QLocalSocket::UnconnectedState;
        }, 3000)) << r.name << ": still open";
        EXPECT_EQ(answer + client.readAll(), r.answer) << r.name;
    }
    // Three clients connected but only one finished its line, so a dropped client must not have
    // triggered the callback.
    EXPECT_EQ(reopened, 1);
}

TEST_F(SessionSocket, AStartWhileAnotherOnlyLooksAtTheLockGoesOn)
{
    // `velmora --media-key` takes the lock for a moment to see whether a Velmora runs; a start in
    // that moment finds the lock held and nobody listening. It waits for the lock rather than fail.
    struct Row {
        const char *name;
        std::function<bool()> start; // true when it went on as if no Velmora held the session
    };
    // Both ways of starting are run against the same held lock. The first must end up owning the
    // session; the second must report that no one is running instead of giving up on the lock.
    const Row rows[] = {
        {"a first start claims the session", [] {
             int status = -1;
             const auto instance = SessionInstance::claim(status);
             return instance != nullptr && status == 0;
         }},
        {"a media key finds none running", [] {
             return SessionInstance::send({SessionRequest::Kind::mediaKey, MediaKey::next}) ==
                    SessionInstance::Delivery::noneRunning;
         }},
    };
    for (const Row &r : rows) {
        QLockFile look(base + QStringLiteral(".lock"));
        // A stale time of 0 tells QLockFile never to treat the lock as abandoned because of its
        // age, so only the unlock() below frees it.
        look.setStaleLockTime(0);
        ASSERT_TRUE(look.tryLock(0)) << r.name;
        // The lock is let go from a second thread because start() blocks this one while it waits.
        // The join() at the end of the loop must come before `look` goes out of scope, since the
        // thread uses it by reference.
        std::thread letGo([&look] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            look.unlock();
        });
        EXPECT_TRUE(r.start()) << r.name;
        letGo.join();
    }
}

// setOwn must remember the session's value only the first time. If the second call saved again,
// restore() would bring back "xcb", which is Velmora's own value.
TEST(SessionEnvironment, LaunchedProgramsGetTheSessionsOwnValuesBack)
{
    struct Row {
        const char *name;
        std::optional<QByteArray> session; // what the session gave
    };
    const QList<Row> rows = {{"unset by the session", std::nullopt},
                             {"set by the session", QByteArray("wayland")},
                             {"set empty by the session", QByteArray("")}};
    for (const Row &r : rows) {
        if (r.session)
            qputenv("VELMORA_TEST_OWN", *r.session);
        else
            qunsetenv("VELMORA_TEST_OWN");
        SessionEnvironment::setOwn("VELMORA_TEST_OWN", "xcb");
        SessionEnvironment::setOwn("VELMORA_TEST_OWN", "xcb2"); // set twice: the session's value is still known
        EXPECT_EQ(qgetenv("VELMORA_TEST_OWN"), QByteArray("xcb2")) << r.name;
        SessionEnvironment::restore();
        // Unset and set but empty both read as an empty value through qgetenv, so whether the
        // variable exists is checked separately from what it holds.
        EXPECT_EQ(qEnvironmentVariableIsSet("VELMORA_TEST_OWN"), r.session.has_value()) << r.name;
        EXPECT_EQ(qgetenv("VELMORA_TEST_OWN"), r.session.value_or(QByteArray())) << r.name;
    }
    qunsetenv("VELMORA_TEST_OWN");
}
