// Tab icons and site names without the network: site names by host, the title matching of the
// tab look-up and its script texts, the favicon addresses, the composed icon's pixels, and the
// look-up bookkeeping (one per track while it runs, the empty host, the 52nd host).
#include <QFile>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

#include "base/SerialQueue.h"
#include "core/Settings.h"
#include "core/SiteAddress.h"
#include "core/TabBrowsers.h"
#include "core/TabIconImage.h"
#include "core/TabLookupScripts.h"
#include "core/TabMatch.h"
#include "platform/TabLookup.h"
#include "sources/TabIcons.h"
#include "support/Images.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

namespace {

// A tab that already carries its address, from which the site name can be read.
Track chromeTab(const QString &url)
{
    Track t;
    t.source = MediaSource::chrome;
    t.id = QStringLiteral("7");
    t.name = QStringLiteral("Clip");
    t.url = url;
    return t;
}

// The id tells tracks of the same application apart, and appID decides whether a track counts as a
// browser's.
Track systemTrack(const QString &appID, const QString &id = QStringLiteral("song"))
{
    Track t;
    t.source = MediaSource::system;
    t.appID = appID;
    t.id = appID + QLatin1Char('|') + id;
    t.name = id;
    t.isPlaying = true;
    return t;
}

// A look-up that counts its calls and, while held, keeps them waiting on the queue.
struct FakeLookup {
    // Guards held, which the test changes while a look-up waits on it in another thread.
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::atomic<int> calls{0};
    QString answer;

    void hold() { std::lock_guard lock(mutex); held = true; }
    void release()
    {
        { std::lock_guard lock(mutex); held = false; }
        // Wakes the waiting look-ups after the lock is released, so they can take it at once. Each
        // checks held again, so a wake-up without a release changes nothing.
        released.notify_all();
    }
    TabIcons::Options options()
    {
        TabIcons::Options o;
        // Each browser counts as running unless a test replaces this answer.
        o.isRunning = [](const QString &) { return true; };
        o.lookup = [this](const BrowserApp &, const Track &) -> std::optional<QString> {
            // Counted before the wait, so a test can see that a look-up has begun while it is
            // still held.
            ++calls;
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return !held; });
            // An empty answer, the default, stands for a look-up that found no tab.
            if (answer.isEmpty())
                return std::nullopt;
            return answer;
        };
        o.candidates = [](const QString &) { return QList<QUrl>{}; }; // no downloads here
        return o;
    }
};

// The order matters: first the queue finishes the look-ups, then the event loop runs so their
// results reach TabIcons and clear pending. The second wait gives up after 2 s, and the tests then
// fail on their own checks.
void settle(TabIcons &icons)
{
    SerialQueue::shared("velmora.tabicons").waitUntilIdle();
    test::spinUntil([&] { return icons.pending().isEmpty(); }, 2000);
}

} // namespace

TEST(SiteNames, FollowTheHostOfTheTabsAddress)
{
    struct Row { const char *url; std::optional<QString> site; };
    const Row rows[] = {
        {"https://www.youtube.com/watch?v=abc", QStringLiteral("YouTube")},
        {"https://youtube.com/watch?v=abc", QStringLiteral("YouTube")},
        {"https://music.youtube.com/", QStringLiteral("YouTube")},
        {"https://www.example.org/a/b", QStringLiteral("example.org")},
        {"https://radio.example.net/live", QStringLiteral("radio.example.net")},
        {"not an address at all", std::nullopt},
        {"", std::nullopt},
    };
    TabIcons icons(FakeLookup().options());
    for (const Row &row : rows) {
        const Track t = chromeTab(QString::fromLatin1(row.url));
        EXPECT_EQ(icons.siteName(t), row.site) << row.url;
        if (!row.site) {
            EXPECT_TRUE(icons.icon(t).isNull()) << row.url;
        }
    }
}

// Spotify has a source of its own, while the other two come from the system source with bundles
// that are not in the browser table.
TEST(SiteNames, PlayersThatAreNoBrowsersHaveNeitherNameNorIconAndStartNoLookUp)
{
    FakeLookup lookup;
    TabIcons icons(lookup.options());
    Track spotify;
    spotify.source = MediaSource::spotify;
    spotify.id = QStringLiteral("spotify:track:1");
    for (const Track &t : {spotify, systemTrack(QStringLiteral("com.apple.Music")), systemTrack(QStringLiteral("vlc"))}) {
        EXPECT_FALSE(icons.siteName(t)) << t.playerID().toStdString();
        EXPECT_TRUE(icons.icon(t).isNull()) << t.playerID().toStdString();
    }
    // Waits before counting, so a look-up started by mistake would have run by then.
    settle(icons);
    EXPECT_EQ(lookup.calls, 0);
    EXPECT_TRUE(icons.pending().isEmpty());
}

TEST(TabBrowsers, HoldTheMacBrowsersAndTheLinuxOnes)
{
    for (const char *bundle : {"com.google.Chrome", "com.apple.Safari", "company.thebrowser.Browser", "org.chromium.Chromium",
                               "org.mozilla.firefox", "chromium", "firefox-esr", "google-chrome", "brave-browser"})
        EXPECT_NE(tabBrowser(QString::fromLatin1(bundle)), nullptr) << bundle;
    for (const char *bundle : {"com.spotify.client", "com.apple.Music", "vlc", "mpv", ""})
        EXPECT_EQ(tabBrowser(QString::fromLatin1(bundle)), nullptr) << bundle;
    // The flag chooses between the two script forms checked in the TabLookupScripts test.
    EXPECT_TRUE(tabBrowser(QStringLiteral("com.apple.Safari"))->safariDialect);
    EXPECT_FALSE(tabBrowser(QStringLiteral("com.google.Chrome"))->safariDialect);
    // The name is the one scripts address the application by, so it has to match exactly.
    EXPECT_STREQ(tabBrowser(QStringLiteral("com.brave.Browser"))->appName, "Brave Browser");
}

TEST(TabMatching, TitlesMatchByEitherRule)
{
    struct Row { const char *wanted; const char *tabTitle; bool matches; };
    // The wanted titles are in lower case, as wantedTabTitle returns them, so the last row tests
    // the folding of the tab's title. The second rule needs a tab title of at least 9 characters,
    // so that short ones don't match by chance.
    const Row rows[] = {
        {"song", "my song - youtube", true},                    // the tab's title holds the wanted one
        {"my favourite song (live)", "favourite song", true},  // the wanted one holds a long tab title
        {"abc", "xx abc xx", true},                            // a short title by the first rule
        {"abcdef", "abc", false},                              // ... but never by the second
        {"0123456789 x", "12345678", false},                   // an 8-character tab title is too short
        {"0123456789 x", "123456789", true},                   // 9 characters are enough
        {"song", "Something else", false},
        {"my song", "MY SONG - YouTube", true},                // case does not count
    };
    for (const Row &row : rows)
        EXPECT_EQ(tabTitleMatches(QString::fromUtf8(row.wanted), QString::fromUtf8(row.tabTitle)), row.matches)
            << row.wanted << " / " << row.tabTitle;
    // Trimmed at both ends and made lower case, with the blank inside kept.
    EXPECT_EQ(wantedTabTitle(QStringLiteral(" \t My Song \t")), QStringLiteral("my song"));
    EXPECT_EQ(wantedTabTitle(QStringLiteral("\nSong\n")), QStringLiteral("\nsong\n")) << "only blanks and tabs are trimmed";
}

TEST(TabMatching, TheFirstMatchingTabWithAHostGivesTheHost)
{
    // The same two characters that the tab list script writes: 31 between address and title, 30
    // after each tab.
    const QChar rec(30), field(31);
    const QString list = QStringLiteral("https://a.example/1") + field + QStringLiteral("Other") + rec
                         + QStringLiteral("broken record without separator") + rec
                         + QStringLiteral("x") + field + QStringLiteral("y") + field + QStringLiteral("my song") + rec
                         + QStringLiteral("no host here") + field + QStringLiteral("My Song - live") + rec
                         + QStringLiteral("https://www.youtube.com/watch?v=1") + field + QStringLiteral("My Song - YouTube") + rec
                         + QStringLiteral("https://late.example/") + field + QStringLiteral("my song") + rec;
    EXPECT_EQ(hostOfMatchingTab(list, QStringLiteral("my song")), QStringLiteral("www.youtube.com"));
    EXPECT_EQ(hostOfMatchingTab(list, QStringLiteral("nothing like it")), std::nullopt);
    EXPECT_EQ(hostOfMatchingTab(QString(), QStringLiteral("my song")), std::nullopt);

    EXPECT_EQ(hostOfPlayingTab(QStringLiteral("https://www.youtube.com/watch?v=2")), QStringLiteral("www.youtube.com"));
    EXPECT_EQ(hostOfPlayingTab(QString()), std::nullopt);
    // AppleScript writes "missing value" for an absent value; as text it holds no host and must
    // not be taken for an address.
    EXPECT_EQ(hostOfPlayingTab(QStringLiteral("missing value")), std::nullopt);
}

TEST(TabLookupScripts, AreTheTextsTheBrowsersAreSent)
{
    // The page answers P when some video or audio is playing, L when one has been started but
    // isn't playing now, and an empty text otherwise. It uses single quotes only, because it is
    // placed inside a double-quoted AppleScript text.
    const QString page = QStringLiteral(
        "(function(){var m=[].slice.call(document.querySelectorAll('video,audio'));if(m.some(function(x){return !x.paused&&!x.ended}))return 'P';if(m.some(function(x){return x.currentTime>0}))return 'L';return ''})()");
    EXPECT_EQ(TabLookupScripts::pageScript(), page);

    // The whole script is compared, line breaks included, so any edit to the script has to be
    // repeated here.
    const QString chromeList = QStringLiteral(R"(set out to ""
tell application "Google Chrome"
  repeat with w in windows
    repeat with t in tabs of w
      set out to out & (URL of t) & (string id 31) & (title of t) & (string id 30)
    end repeat
  end repeat
end tell
return out)");
    EXPECT_EQ(TabLookupScripts::tabList(QStringLiteral("Google Chrome"), false), chromeList);
    // Safari's list is the same script with two changes: the application's name, and "name of t"
    // in place of "title of t".
    EXPECT_EQ(TabLookupScripts::tabList(QStringLiteral("Safari"), true),
              QString(chromeList)
                  .replace(QStringLiteral("\"Google Chrome\""), QStringLiteral("\"Safari\""))
                  .replace(QStringLiteral("(title of t)"), QStringLiteral("(name of t)")));

    // The first playing tab wins. The first one merely started is returned only if none plays. The
    // try inside the loop lets a tab that refuses the script be passed over without ending the
    // search.
    const QString chromePlaying = QStringLiteral(R"(set playingURL to ""
set startedURL to ""
tell application "Brave Browser"
  repeat with w in windows
    repeat with t in tabs of w
      try
        set r to (execute t javascript "PAGE") as string
        if r is "P" and playingURL is "" then set playingURL to URL of t
        if r is "L" and startedURL is "" then set startedURL to URL of t
      end try
    end repeat
  end repeat
end tell
if playingURL is not "" then return playingURL
return startedURL)");
    EXPECT_EQ(TabLookupScripts::playingTab(QStringLiteral("Brave Browser"), false), QString(chromePlaying).replace(QStringLiteral("PAGE"), page));
    // PAGE must still be in the text at this point, since the replaced call contains that word.
    // The real page script goes in last.
    QString safariPlaying = QString(chromePlaying)
                                .replace(QStringLiteral("Brave Browser"), QStringLiteral("Safari"))
                                .replace(QStringLiteral("(execute t javascript \"PAGE\")"), QStringLiteral("(do JavaScript \"PAGE\" in t)"));
    EXPECT_EQ(TabLookupScripts::playingTab(QStringLiteral("Safari"), true), safariPlaying.replace(QStringLiteral("PAGE"), page));
}

TEST(FaviconCandidates, TheSitesOwnThenTheService)
{
    // Turns the addresses into plain texts, so the comparison covers their order too and a failure
    // prints them readably.
    const auto strings = [](const QList<QUrl> &urls) {
        QStringList out;
        for (const QUrl &u : urls)
            out << u.toString();
        return out;
    };
    // The site's own icon comes first and the service second, so the service is the fallback.
    EXPECT_EQ(strings(faviconCandidates(QStringLiteral("www.youtube.com"), QStringLiteral("https://icons.example"))),
              (QStringList{QStringLiteral("https://www.youtube.com/favicon.ico"), QStringLiteral("https://icons.example/ip3/www.youtube.com.ico")}));
    // The slash at the end of the base must not be doubled. Plain http is accepted for the service
    // base too.
    EXPECT_EQ(strings(faviconCandidates(QStringLiteral("a.example"), QStringLiteral("http://127.0.0.1:8080/"))),
              (QStringList{QStringLiteral("https://a.example/favicon.ico"), QStringLiteral("http://127.0.0.1:8080/ip3/a.example.ico")}));
    // A base that is empty, isn't an address or uses a scheme other than http or https adds
    // nothing, which leaves the site's own address.
    for (const char *base : {"", "not a base", "file:///etc", "ftp://icons.example"})
        EXPECT_EQ(faviconCandidates(QStringLiteral("a.example"), QString::fromLatin1(base)).size(), 1) << base;
    // Without a host there is nothing to ask, not even the service.
    EXPECT_TRUE(faviconCandidates(QString(), QStringLiteral("https://icons.example")).isEmpty());
    test::ScratchSettings scratch;
    EXPECT_EQ(scratch.settings.value(Settings::faviconServiceBase), QUrl(QStringLiteral("https://icons.duckduckgo.com")))
        << "the default service is reached over HTTPS";

    // An empty value in the settings file switches the service off: only the site is asked.
    QFile file(scratch.settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nfaviconServiceBase=\n");
    file.close();
    // Reads through a new Settings object on the same file, so the value comes from the text just
    // written.
    EXPECT_EQ(faviconCandidates(QStringLiteral("a.example"), Settings(file.fileName()).value(Settings::faviconServiceBase).toString()),
              QList<QUrl>{QUrl(QStringLiteral("https://a.example/favicon.ico"))});
}

// A machine of the user's own network is never named to the favicon service; only the site
// itself is asked.
TEST(FaviconCandidates, PrivateHostsNeverReachTheService)
{
    struct Row {
        const char *host;
        bool isPrivate;
    };
    const Row rows[] = {
        {"192.168.1.20", true},       {"10.0.0.7", true},          {"127.0.0.1", true},
        {"0x7f.1", true},             {"2130706433", true},        {"10.0.0.08", true},
        {"::1", true},
        {"fe80::1", true},            {"nas", true},               {"localhost", true},
        {"printer.local", true},      {"Printer.LOCAL.", true},    {"nas.", true},
        {"www.youtube.com", false},   {"radio.example", false},    {"local.example.com", false},
        {"music.example.net", false}, {"1password.com", false},    {"x.y.z.museum", false},
    };
    for (const Row &row : rows) {
        const QString host = QString::fromLatin1(row.host);
        EXPECT_EQ(isPrivateHost(host), row.isPrivate) << row.host;
        const QList<QUrl> urls = faviconCandidates(host, QStringLiteral("https://icons.example"));
        bool toService = false;
        for (const QUrl &url : urls)
            toService = toService || url.host() == QLatin1String("icons.example");
        // Checked in both directions: private hosts must not appear at the service, and public
        // ones must, or the fallback would be lost unnoticed.
        EXPECT_EQ(toService, !row.isPrivate) << row.host;
    }
}

TEST(PageAddress, OnlyWebAddressesCount)
{
    EXPECT_EQ(pageAddress(QStringLiteral("https://www.youtube.com/watch?v=1")), QStringLiteral("https://www.youtube.com/watch?v=1"));
    // The scheme is recognised in capitals too, and the text is returned as given.
    EXPECT_EQ(pageAddress(QStringLiteral("HTTP://radio.example/live")), QStringLiteral("HTTP://radio.example/live"));
    // Local files, scripts, a scheme without a host and a bare name all give an empty text.
    for (const char *text : {"file:///home/me/song.flac", "javascript:alert(1)", "https://", "radio.example", ""})
        EXPECT_EQ(pageAddress(QString::fromLatin1(text)), QString()) << text;

    // The look-up here: the host of the address the browser's player published, nothing otherwise.
    Track t = systemTrack(QStringLiteral("org.mozilla.firefox"));
    // Dereferenced without a check, so this bundle has to stay in the browser table.
    const BrowserApp &firefox = *tabBrowser(t.appID);
    t.url = QStringLiteral("https://www.youtube.com/watch?v=1");
    EXPECT_EQ(TabLookup::host(firefox, t), QStringLiteral("www.youtube.com"));
    t.url = QStringLiteral("file:///tmp/a.ogg");
    EXPECT_EQ(TabLookup::host(firefox, t), std::nullopt);
    t.url.clear();
    EXPECT_EQ(TabLookup::host(firefox, t), std::nullopt);
}

TEST(TabIconImage, IsTheFaviconOnAWhiteTileWithTheBadgeInABlackRing)
{
    const QImage favicon = test::solidImage(16, QColor(30, 60, 200));
    const QImage badge = test::solidImage(32, QColor(230, 40, 40));
    const QImage icon = composeTabIcon(favicon, badge);
    // Sizes and positions are in points, so the pixel width is divided by the image's ratio before
    // it is compared with 36.
    ASSERT_EQ(icon.width() / icon.devicePixelRatio(), 36);
    ASSERT_EQ(icon.height() / icon.devicePixelRatio(), 36);
    // Multiplies by the device pixel ratio, so the points below hold at whatever resolution the
    // icon is drawn.
    const auto at = [&icon](double x, double y) { // points, from the top left
        return QColor::fromRgba(icon.pixel(int(x * icon.devicePixelRatio()), int(y * icon.devicePixelRatio())));
    };
    // The tile's corner is rounded, so a point right at the edge of the image stays transparent.
    EXPECT_EQ(at(0.2, 0.2).alpha(), 0) << "outside the rounded tile";
    EXPECT_EQ(at(34.5, 3).alpha(), 0) << "right of the tile, above the badge";
    EXPECT_EQ(at(3, 16), QColor(Qt::white)) << "the tile's margin";
    EXPECT_EQ(at(16, 3), QColor(Qt::white));
    EXPECT_EQ(at(16, 16), QColor(30, 60, 200)) << "the favicon inside the tile";
    EXPECT_EQ(at(28, 28), QColor(230, 40, 40)) << "the badge at the lower right";
    // Both points lie just outside the badge, to its left and above it. The colours need only be
    // below 30, not exactly black, which leaves room for smoothing, but the ring must be fully
    // opaque.
    for (const QColor ring : {at(19.5, 28), at(28, 19.5)})
        EXPECT_TRUE(ring.red() < 30 && ring.green() < 30 && ring.blue() < 30 && ring.alpha() == 255) << ring.name().toStdString();

    const QImage bare = composeTabIcon(favicon, QImage());
    // Counts two pixels to the point. The place belongs to the badge's corner, outside the tile,
    // so it must be transparent when there is no badge.
    EXPECT_EQ(qAlpha(bare.pixel(int(34 * 2), int(34 * 2))), 0) << "no badge, no ring";
}

TEST(TabIconImage, FaviconsNarrowerThan8AreRefused)
{
    const auto png = [](int size) { return test::pngBytes(test::solidImage(size, Qt::red)); };
    // Sizes 7 and 8 stand on either side of the limit. A web page sent in place of an icon is
    // refused as well, since it doesn't decode as an image.
    EXPECT_TRUE(decodeFavicon(png(4)).isNull());
    EXPECT_TRUE(decodeFavicon(png(7)).isNull());
    EXPECT_EQ(decodeFavicon(png(8)).width(), 8);
    EXPECT_TRUE(decodeFavicon(QByteArrayLiteral("<html><body>not found</body></html>")).isNull());
}

TEST(TabIconLookups, OnePerTrackWhileItRunsAndAnEmptyHostEndsThem)
{
    FakeLookup lookup;
    // Held before the first request, so the look-up is certain to be under way when the icon is
    // asked for again.
    lookup.hold();
    TabIcons icons(lookup.options());
    int updates = 0;
    QObject::connect(&icons, &TabIcons::learned, [&updates] { ++updates; });
    const Track safari = systemTrack(QStringLiteral("com.apple.Safari"));

    EXPECT_TRUE(icons.icon(safari).isNull());
    // The second request finds the track pending and must not start another look-up.
    EXPECT_TRUE(icons.icon(safari).isNull());
    ASSERT_TRUE(test::spinUntil([&] { return lookup.calls == 1; }, 2000));
    EXPECT_TRUE(icons.pending().contains(safari.key()));
    EXPECT_FALSE(icons.siteName(safari)) << "nothing known while it runs";

    lookup.release();
    settle(icons);
    // The default "missing" tells a track with an empty host from one that isn't in the table,
    // which a plain value() would not.
    EXPECT_EQ(icons.hostForTrack().value(safari.key(), QStringLiteral("missing")), QString()) << "found nothing: the empty host";
    // The signal is sent once even though nothing was found.
    EXPECT_EQ(updates, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(icons.icon(safari).isNull());
    // Would let a further look-up run to its end, so that the count below can catch it.
    settle(icons);
    EXPECT_EQ(lookup.calls, 1) << "the empty host stops further look-ups of that track";
    EXPECT_FALSE(icons.siteName(safari));
}

TEST(TabIconLookups, AFoundHostNamesTheSiteAndAskForItsFavicon)
{
    FakeLookup lookup;
    lookup.answer = QStringLiteral("www.youtube.com");
    QStringList asked;
    ManualClock clock;
    TabIcons::Options options = lookup.options();
    // Put under the test's control because the pause after a failed download is measured on this
    // clock.
    options.clock = &clock;
    // Notes each host whose favicon is wanted and offers no address, so the download fails at once
    // and without the network.
    options.candidates = [&asked](const QString &host) {
        asked << host;
        return QList<QUrl>{};
    };
    TabIcons icons(options);
    const Track chromium = systemTrack(QStringLiteral("org.chromium.Chromium"));
    // This first call returns no icon yet; it starts the look-up, whose host then leads to the
    // favicon request.
    icons.icon(chromium);
    settle(icons);
    EXPECT_EQ(icons.siteName(chromium), QStringLiteral("YouTube"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("www.youtube.com")});
    ASSERT_TRUE(test::spinUntil([&] { return icons.faviconPending().isEmpty(); }, 2000));
    // Asking again before the clock moves must not add a second entry to asked.
    EXPECT_TRUE(icons.icon(chromium).isNull()) << "no favicon came back";
    EXPECT_EQ(asked.size(), 1) << "a failed download waits before the host is asked again";
    // Five seconds are enough to end the first wait, so the next call to icon() asks for the host
    // anew.
    clock.advance(5);
    icons.icon(chromium);
    EXPECT_EQ(asked.size(), 2) << "after the first wait the next icon asks again";
}

// Sending a script to a closed browser could launch it, so the running check comes before the
// look-up. No empty host is stored either, since that would stop later look-ups of the track.
TEST(TabIconLookups, ABrowserThatDoesNotRunIsNotAsked)
{
    FakeLookup lookup;
    TabIcons::Options options = lookup.options();
    options.isRunning = [](const QString &) { return false; };
    TabIcons icons(options);
    icons.icon(systemTrack(QStringLiteral("com.google.Chrome")));
    settle(icons);
    EXPECT_EQ(lookup.calls, 0);
    EXPECT_TRUE(icons.hostForTrack().isEmpty());
}

// The table holds 51 tracks, and the next result clears it before being stored, so it can't grow
// without limit.
TEST(TabIconLookups, The52ndHostEmptiesTheDictionaryFirst)
{
    FakeLookup lookup;
    TabIcons icons(lookup.options());
    // Calls find directly, without asking for an icon. The fake finds nothing, so each track
    // stores an empty host, which fills the table just as a found one would.
    for (int i = 0; i < 51; ++i)
        icons.find(systemTrack(QStringLiteral("com.google.Chrome"), QString::number(i)));
    settle(icons);
    // Makes sure that the table is full but not yet emptied, or the check after the last track
    // would prove nothing.
    ASSERT_EQ(icons.hostForTrack().size(), 51);
    const Track last = systemTrack(QStringLiteral("com.google.Chrome"), QStringLiteral("last"));
    icons.find(last);
    settle(icons);
    // Only the newest track remains, so the clearing happens before its host is stored and not
    // after.
    EXPECT_EQ(icons.hostForTrack().keys(), QStringList{last.key()});
}
