// Base64, artwork addresses, NP_CMD/NP_ARG and the identifier aliases.
#include <gtest/gtest.h>

#include "logic/ArtUrl.h"
#include "logic/Base64.h"
#include "logic/BundleAliases.h"
#include "logic/Command.h"
#include "logic/RetryDelay.h"

using namespace quillfeed;

TEST(Base64, KnownVectorsBothWays)
{
    // The last row needs the explicit length, as its leading NUL would otherwise end the string at
    // once. Its bytes 00 FF FE split into the sextets 0, 15, 63 and 62, which reaches "/" and "+",
    // the last two characters of the alphabet.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (auto &[plain, coded] : rows) {
        EXPECT_EQ(base64Encode(plain), coded);
        EXPECT_EQ(base64Decode(coded), plain) << coded;
    }
    // The tail "YmE" holds 18 bits: two whole bytes, "ba", and two bits left over that are
    // dropped.
    EXPECT_EQ(base64Decode("Zm9v\nYmE"), "fooba") << "line breaks and missing padding";
    EXPECT_EQ(base64Decode("Zm9v*"), std::nullopt);
    EXPECT_EQ(base64Decode("Zg==Zg"), std::nullopt) << "data after padding";
    // One sextet is six bits, too few for a byte.
    EXPECT_EQ(base64Decode("Z"), std::nullopt) << "a lone sextet";
}

TEST(ArtUrl, KindsAndFilePaths)
{
    EXPECT_EQ(artUrlKind("file:///tmp/a.jpg"), ArtUrlKind::file);
    // URL schemes are compared without regard to case.
    EXPECT_EQ(artUrlKind("FILE:///tmp/a.jpg"), ArtUrlKind::file);
    EXPECT_EQ(artUrlKind("data:image/png;base64,AA=="), ArtUrlKind::data);
    EXPECT_EQ(artUrlKind("https://i.scdn.co/image/ab"), ArtUrlKind::http);
    EXPECT_EQ(artUrlKind("http://127.0.0.1:8/x"), ArtUrlKind::http);
    EXPECT_EQ(artUrlKind("attachment://1"), ArtUrlKind::none);
    EXPECT_EQ(artUrlKind("ftp://x/y"), ArtUrlKind::none);
    EXPECT_EQ(artUrlKind(""), ArtUrlKind::none);

    EXPECT_EQ(filePathOfUrl("file:///tmp/My%20Cover.jpg"), "/tmp/My Cover.jpg");
    // An empty host and "localhost" both mean this machine. With another host the path would name
    // a file elsewhere, so it must not be opened here.
    EXPECT_EQ(filePathOfUrl("file://localhost/tmp/a.jpg"), "/tmp/a.jpg");
    EXPECT_EQ(filePathOfUrl("file://otherhost/tmp/a.jpg"), std::nullopt);
    // A percent sign needs two hex digits after it. A broken escape refuses the whole address
    // instead of being kept as text.
    EXPECT_EQ(filePathOfUrl("file:///tmp/%zz"), std::nullopt);
    // A decoded NUL would end the path early in a C call, and /tmp/a would be opened instead.
    EXPECT_EQ(filePathOfUrl("file:///tmp/a%00b"), std::nullopt) << "no NUL inside a path";
    EXPECT_EQ(filePathOfUrl("file:///tmp/a%2"), std::nullopt);
}

TEST(ArtUrl, DataUrls)
{
    EXPECT_EQ(dataUrlBytes("data:image/png;base64,Zm9v"), "foo");
    EXPECT_EQ(dataUrlBytes("data:image/png;BASE64,Zm9v"), "foo");
    // Without ";base64" the part after the comma is percent-encoded text.
    EXPECT_EQ(dataUrlBytes("data:text/plain,a%20b"), "a b");
    EXPECT_EQ(dataUrlBytes("data:;base64,Zm9v"), "foo") << "no media type";
    EXPECT_EQ(dataUrlBytes("data:image/png;base64"), std::nullopt) << "no comma";
    EXPECT_EQ(dataUrlBytes("data:image/png;base64,!!"), std::nullopt);
    // Every four characters decode to three bytes, so this gives (max / 3 + 1) * 3 bytes, one to
    // three over the cap. With a cap of 10 it would be 12. The text is valid Base64, so only its
    // size can be the reason for refusal.
    const std::string huge = "data:;base64," + std::string((kMaxArtworkBytes / 3 + 1) * 4, 'A');
    EXPECT_EQ(dataUrlBytes(huge), std::nullopt) << "over the cap";
}

TEST(Command, NamesAndSeekTargets)
{
    // A null cmd or arg stands for an unset variable, and an empty seekTo for a command without a
    // target.
    struct Row { const char *cmd; const char *arg; CommandKind kind; std::optional<double> seekTo; };
    const Row rows[] = {
        {"play", nullptr, CommandKind::play, {}},
        {"pause", nullptr, CommandKind::pause, {}},
        {"toggle", nullptr, CommandKind::toggle, {}},
        {"next", nullptr, CommandKind::next, {}},
        {"previous", nullptr, CommandKind::previous, {}},
        {"seek", "61.5", CommandKind::seek, 61.5},
        {"seek", "42.0", CommandKind::seek, 42.0},
        {"seek", " +7", CommandKind::seek, 7.0},
        {"seek", "abc", CommandKind::seek, 0.0},
        {"seek", "nan", CommandKind::seek, 0.0},
        {"seek", nullptr, CommandKind::seek, {}},
        {"PLAY", nullptr, CommandKind::toggle, {}},
        {"", nullptr, CommandKind::toggle, {}},
        {nullptr, nullptr, CommandKind::toggle, {}},
    };
    // A seek whose argument is not a usable number goes to 0, while a seek without an argument has
    // no target at all. Names are case-sensitive, and an unknown, empty or unset one becomes
    // toggle, as "PLAY" shows.
    for (const Row &r : rows) {
        const Command c = parseCommand(r.cmd, r.arg);
        EXPECT_EQ(c.kind, r.kind) << (r.cmd ? r.cmd : "(unset)");
        EXPECT_EQ(c.seekTo, r.seekTo) << (r.cmd ? r.cmd : "(unset)") << " " << (r.arg ? r.arg : "(unset)");
    }
}

TEST(BundleAliases, DesktopEntriesAndBusNames)
{
    EXPECT_EQ(bundleForDesktopEntry("spotify"), "com.spotify.client");
    EXPECT_EQ(bundleForDesktopEntry("google-chrome"), "com.google.Chrome");
    // An entry without an alias is passed through unchanged, so new players need no table row to
    // be named.
    EXPECT_EQ(bundleForDesktopEntry("vlc"), "vlc");
    EXPECT_EQ(bundleForDesktopEntry("org.gnome.Rhythmbox3"), "org.gnome.Rhythmbox3");
    EXPECT_EQ(desktopEntryFromBusName("org.mpris.MediaPlayer2.vlc"), "vlc");
    // A player running more than once adds ".instance" and a number to its bus name. That part is
    // cut off so that all its instances get the same entry.
    EXPECT_EQ(desktopEntryFromBusName("org.mpris.MediaPlayer2.chromium.instance4242"), "chromium");
    EXPECT_EQ(desktopEntryFromBusName("org.mpris.MediaPlayer2.mpv.instance7"), "mpv");
}

TEST(RetryDelay, DoublesFromFiveSecondsToFiveMinutes)
{
    // The delay is 5 * 2^(failures - 1) seconds, capped at 300: the sixth failure gives 5 * 32 =
    // 160, and the seventh would give 320. The row with a million failures checks that the
    // doubling does not overflow before the cap applies.
    const std::pair<int, double> rows[] = {{1, 5}, {2, 10}, {3, 20}, {6, 160}, {7, 300}, {50, 300}, {1000000, 300}};
    for (const auto &[failures, seconds] : rows)
        EXPECT_EQ(retryDelay(failures), seconds) << failures;
}
