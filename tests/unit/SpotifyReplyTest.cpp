// Spotify's eight-field reply into a state, and Spotify's MPRIS player into the same state.
#include <gtest/gtest.h>

#include "core/OutsideText.h"
#include "core/SpotifyMpris.h"
#include "core/SpotifyReply.h"

using namespace velmora;

namespace {
// Joins with character 31, so a field may hold commas, spaces or slashes without being split. An
// empty field still keeps its place: eight fields always give seven separators, even when most of
// them are blank.
QString reply(QStringList fields)
{
    return fields.join(QChar(31));
}

// "Song" on "Album", 215 s long, playing at 61.5 s, with its artwork.
Track playingSong(const QString &id, const QString &artist)
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = id;
    t.name = QStringLiteral("Song");
    t.artist = artist;
    t.album = QStringLiteral("Album");
    t.artworkURLs = {QUrl(QStringLiteral("https://i.scdn.co/image/ab67"))};
    // Seconds, while the reply carries milliseconds: "215000" / 1000 = 215 and "61500" / 1000 =
    // 61.5. Both have exact binary forms, so comparing whole tracks does not hinge on rounding.
    t.duration = 215;
    t.position = 61.5;
    t.isPlaying = true;
    return t;
}
} // namespace

// Compares the whole track rather than field by field, so two fields read in swapped order fail
// here. The order is id, name, artist, album, duration, artwork address, play state, position.
TEST(SpotifyReplyTest, WorkedReplyGivesTheTrack)
{
    const PlayerState state = SpotifyReply::parse(reply({"abc", "Song", "Singer", "Album", "215000",
                                                         "https://i.scdn.co/image/ab67", "playing", "61500"}));
    // ASSERT rather than EXPECT: the test must end here if there is no track, because the next
    // line reads it.
    ASSERT_TRUE(state.isTrack());
    EXPECT_EQ(state.track(), playingSong(QStringLiteral("abc"), QStringLiteral("Singer")));
}

TEST(SpotifyReplyTest, EdgeCases)
{
    // The columns after isTrack count only when it is true; rows without a track fill them with
    // zeros that are not compared.
    struct Row {
        const char *name;
        QStringList fields;
        bool isTrack;
        double duration, position;
        bool playing;
        int artworkCount;
    };
    // A bad field spoils only itself: "n/a" gives duration 0 while position "2000" still gives 2.
    // Numbers are read strictly, so " 1000" gives 0 and not 1. The play state is matched by exact
    // case, so "Playing" counts as paused. Too few fields, or eight fields with nothing loaded,
    // give no track.
    const Row rows[] = {
        {"nothing loaded (error branch)", {"", "", "", "", "0", "", "paused", "0"}, false, 0, 0, false, 0},
        {"seven fields", {"abc", "Song", "Singer", "Album", "215000", "https://a.test/x", "playing"}, false, 0, 0, false, 0},
        {"extra fields ignored", {"abc", "S", "A", "L", "1000", "https://a.test/x", "playing", "500", "junk"}, true, 1, 0.5, true, 1},
        {"duration not a number", {"abc", "S", "A", "L", "n/a", "https://a.test/x", "playing", "2000"}, true, 0, 2, true, 1},
        {"blank around a number", {"abc", "S", "A", "L", " 1000", "https://a.test/x", "playing", "2000 "}, true, 0, 0, true, 1},
        {"position not a number", {"abc", "S", "A", "L", "1000", "https://a.test/x", "paused", "x"}, true, 1, 0, false, 1},
        {"capitalised Playing", {"abc", "S", "A", "L", "1000", "https://a.test/x", "Playing", "0"}, true, 1, 0, false, 1},
        {"paused", {"abc", "S", "A", "L", "1000", "https://a.test/x", "paused", "0"}, true, 1, 0, false, 1},
        {"no artwork", {"abc", "S", "A", "L", "1000", "", "playing", "0"}, true, 1, 0, true, 0},
        {"unparsable artwork", {"abc", "S", "A", "L", "1000", "http://bad host/%zz", "playing", "0"}, true, 1, 0, true, 0},
    };
    for (const Row &row : rows) {
        const PlayerState state = SpotifyReply::parse(reply(row.fields));
        // These rows must equal the nothing-playing state as a whole, and continue keeps track()
        // from being called on them.
        if (!row.isTrack) {
            EXPECT_EQ(state, PlayerState::nothingPlaying()) << row.name;
            continue;
        }
        ASSERT_TRUE(state.isTrack()) << row.name;
        EXPECT_DOUBLE_EQ(state.track().duration, row.duration) << row.name;
        EXPECT_DOUBLE_EQ(state.track().position, row.position) << row.name;
        EXPECT_EQ(state.track().isPlaying, row.playing) << row.name;
        EXPECT_EQ(state.track().artworkURLs.size(), row.artworkCount) << row.name;
        // Index 1 exists in each row that gets this far, since those have eight fields or more.
        EXPECT_EQ(state.track().name, row.fields[1]) << row.name;
    }
    EXPECT_EQ(SpotifyReply::parse(QString()), PlayerState::nothingPlaying());
}

// Each reported id is sent through both conversions: to the colon form kept in a track, and to the
// slash form used as a D-Bus object path. Both conversions accept either form as input.
TEST(SpotifyMprisTest, TrackIdsAreNormalised)
{
    struct Row { const char *name; const char *reported; const char *normalised; const char *path; };
    // D-Bus allows only letters, digits and underscores in a path element, so "a-b" keeps its
    // colon form but has no object path. NoTrack is MPRIS's own mark for an empty player, and it
    // normalises to an empty id just as an empty text does.
    const Row rows[] = {
        {"old client", "spotify:track:4uLU6hMC", "spotify:track:4uLU6hMC", "/com/spotify/track/4uLU6hMC"},
        {"new client", "/com/spotify/track/4uLU6hMC", "spotify:track:4uLU6hMC", "/com/spotify/track/4uLU6hMC"},
        {"episode, new client", "/com/spotify/episode/5Xt5", "spotify:episode:5Xt5", "/com/spotify/episode/5Xt5"},
        {"episode, old client", "spotify:episode:5Xt5", "spotify:episode:5Xt5", "/com/spotify/episode/5Xt5"},
        {"no track", "/org/mpris/MediaPlayer2/TrackList/NoTrack", "", nullptr},
        {"nothing", "", "", nullptr},
        {"not a path element", "spotify:track:a-b", "spotify:track:a-b", nullptr},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(SpotifyMpris::normalisedTrackID(QString::fromUtf8(row.reported)), QString::fromUtf8(row.normalised)) << row.name;
        const std::optional<QString> path = SpotifyMpris::objectPathFor(QString::fromUtf8(row.reported));
        // Presence is compared first, and the text only when both sides have one, so a mismatch is
        // reported by name and the later rows still run.
        EXPECT_EQ(path.has_value(), row.path != nullptr) << row.name;
        if (path && row.path) {
            EXPECT_EQ(*path, QString::fromUtf8(row.path)) << row.name;
        }
    }
}

namespace {
// Describes the same song as playingSong, so both routes can be held against one expected track.
// Two things differ: the artist here is one text with two names, and the times are already in
// seconds.
MprisReading spotifyReading(const QString &busName, const QString &trackID, bool playing)
{
    MprisReading r;
    r.busName = busName;
    r.appID = QStringLiteral("com.spotify.client");
    r.trackID = trackID;
    r.title = QStringLiteral("Song");
    r.artist = QStringLiteral("Singer, Guest");
    r.album = QStringLiteral("Album");
    r.artUrl = QStringLiteral("https://i.scdn.co/image/ab67");
    r.duration = 215;
    r.position = 61.5;
    r.playing = playing;
    return r;
}
} // namespace

TEST(SpotifyMprisTest, PlayerReadingBecomesTheState)
{
    const PlayerState state = SpotifyMpris::stateOf(
        spotifyReading(QStringLiteral("org.mpris.MediaPlayer2.spotify"), QStringLiteral("/com/spotify/track/abc"), true));
    ASSERT_TRUE(state.isTrack());
    EXPECT_EQ(state.track(), playingSong(QStringLiteral("spotify:track:abc"), QStringLiteral("Singer, Guest")));
    EXPECT_EQ(state.track().playerID(), QStringLiteral("spotify"));

    // The readings keep their title, artist and playing flag; only the id is unusable. The id
    // alone therefore decides whether there is a track.
    struct Row { const char *name; QString trackID; PlayerState expected; };
    const Row rows[] = {
        {"no current track", QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"), PlayerState::nothingPlaying()},
        {"no track id", QString(), PlayerState::nothingPlaying()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SpotifyMpris::stateOf(spotifyReading(QStringLiteral("org.mpris.MediaPlayer2.spotify"), row.trackID, true)),
                  row.expected)
            << row.name;
    // A missing player and a player without a track are two different states, and must stay apart.
    EXPECT_EQ(SpotifyMpris::stateOf(std::nullopt), PlayerState::notRunning()) << "no player: not running";

    // Four oddities in one reading, each handled on its own: paused is kept, the overlong title is
    // cut to the limit, the overlong artwork address is dropped whole, and the duration of -3
    // becomes 0. None of them costs the track itself.
    MprisReading odd = spotifyReading(QStringLiteral("org.mpris.MediaPlayer2.spotify"), QStringLiteral("spotify:track:x"), false);
    odd.artUrl = QStringLiteral("https://i.scdn.co/image/") + QString(5000, QLatin1Char('a'));
    odd.title = QString(5000, QLatin1Char('t'));
    odd.duration = -3;
    const Track t = SpotifyMpris::stateOf(odd).track();
    EXPECT_FALSE(t.isPlaying);
    EXPECT_TRUE(t.artworkURLs.isEmpty()) << "a cut address would name another picture";
    EXPECT_EQ(t.name.size(), kOutsideTextLimit);
    EXPECT_DOUBLE_EQ(t.duration, 0);
}

// The bus name must be Spotify's own or that name followed by an instance part, so "spotifyd" does
// not match. Among the matches a playing one wins over an earlier paused one; if none plays, list
// order decides, even when the plain name comes second.
TEST(SpotifyMprisTest, SpotifysPlayerAmongThePlayers)
{
    const auto reading = [](const char *bus, bool playing) {
        return spotifyReading(QString::fromLatin1(bus), QStringLiteral("/com/spotify/track/abc"), playing);
    };
    struct Row { const char *name; QList<MprisReading> readings; const char *chosen; };
    const Row rows[] = {
        {"only others", {reading("org.mpris.MediaPlayer2.mpv", true)}, nullptr},
        {"Spotify among others", {reading("org.mpris.MediaPlayer2.mpv", true), reading("org.mpris.MediaPlayer2.spotify", false)},
         "org.mpris.MediaPlayer2.spotify"},
        {"the playing instance", {reading("org.mpris.MediaPlayer2.spotify", false), reading("org.mpris.MediaPlayer2.spotify.instance7", true)},
         "org.mpris.MediaPlayer2.spotify.instance7"},
        {"none playing: the first", {reading("org.mpris.MediaPlayer2.spotify.instance7", false), reading("org.mpris.MediaPlayer2.spotify", false)},
         "org.mpris.MediaPlayer2.spotify.instance7"},
        {"a name that only starts alike", {reading("org.mpris.MediaPlayer2.spotifyd", true)}, nullptr},
    };
    for (const Row &row : rows) {
        const std::optional<MprisReading> chosen = SpotifyMpris::spotifyPlayer(row.readings);
        EXPECT_EQ(chosen.has_value(), row.chosen != nullptr) << row.name;
        if (chosen && row.chosen) {
            EXPECT_EQ(chosen->busName, QString::fromLatin1(row.chosen)) << row.name;
        }
    }
}
