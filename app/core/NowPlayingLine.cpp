// JSON members of a Now Playing line, the track made from the latest one, and whether a line is news.
#include "core/NowPlayingLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "core/OutsideText.h"
#include "core/SiteAddress.h"

namespace velmora {

namespace {
// A value of another JSON type counts as absent, so a number in "artist" gives an empty text
// instead of failing the line.
QString textOrEmpty(const QJsonValue &v)
{
    return v.isString() ? capOutsideText(v.toString()) : QString();
}

// A number written as a JSON string also gives 0; nothing is converted from text.
double numberOrZero(const QJsonValue &v)
{
    const double d = v.isDouble() ? v.toDouble() : 0.0;
    return std::isfinite(d) ? d : 0.0;
}

// Integers beyond 64 bits arrive as doubles; any value maps to one fixed integer, so the line's
// hash and the stored artwork always agree.
qint64 integerOrZero(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    // The smallest qint64 serves as the "not representable" answer of toInteger. A value that
    // really is that number takes the path through the double below and comes out unchanged. So
    // does a fraction: 3.7 ends as 3.
    const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
    if (exact != std::numeric_limits<qint64>::min())
        return exact;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    // Going through quint64 wraps the upper half of the unsigned range into negative numbers, so
    // 1e19 becomes -8446744073709551616. Casting such a double straight to qint64 would be
    // undefined behaviour. The bound is 2^64 and is itself excluded.
    if (d >= 0 && d < 18446744073709551616.0)
        return qint64(quint64(d));
    if (d < 0 && d >= -9223372036854775808.0)
        return qint64(d);
    return 0;
}
} // namespace

std::optional<NowPlayingLine> parseNowPlayingLine(QByteArrayView line, double now)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    NowPlayingLine result;
    result.artHash = integerOrZero(o.value(QLatin1String("artHash")));
    if (const QJsonValue art = o.value(QLatin1String("art")); art.isString()) {
        // Decoding is all or nothing: one invalid character leaves `art` empty, while the rest of
        // the line is still read.
        auto decoded = QByteArray::fromBase64Encoding(art.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            result.art = *decoded;
    }
    const QJsonValue title = o.value(QLatin1String("title"));
    // Without a usable title the result still carries artHash and art, only without an item.
    // Callers must therefore tell an unreadable line (no result) from a line with nothing playing
    // (a result with no item).
    if (title.isString() && !title.toString().isEmpty()) {
        NowPlayingItem item;
        item.title = capOutsideText(title.toString());
        item.artist = textOrEmpty(o.value(QLatin1String("artist")));
        item.album = textOrEmpty(o.value(QLatin1String("album")));
        item.duration = numberOrZero(o.value(QLatin1String("duration")));
        item.elapsed = numberOrZero(o.value(QLatin1String("elapsed")));
        const QJsonValue playing = o.value(QLatin1String("playing"));
        // Accepts true and false as well as numbers, where anything but 0 means playing.
        item.playing = playing.isBool() ? playing.toBool() : numberOrZero(playing) != 0;
        item.bundle = textOrEmpty(o.value(QLatin1String("bundle")));
        // Left unset, not empty, when it is no string: systemTrack falls back to the bundle only
        // for an unset parent.
        if (const QJsonValue parent = o.value(QLatin1String("parent")); parent.isString())
            item.parent = capOutsideText(parent.toString());
        item.artHash = result.artHash;
        item.url = pageAddress(textOrEmpty(o.value(QLatin1String("url"))));
        item.receivedAt = now;
        result.item = item;
    }
    return result;
}

std::optional<Track> systemTrack(const std::optional<NowPlayingItem> &latest, double now)
{
    // The age limit is inclusive: a line exactly 6 seconds old no longer gives a track.
    if (!latest || now - latest->receivedAt >= kNowPlayingStaleAfter)
        return std::nullopt;
    const NowPlayingItem &item = *latest;
    double position = item.elapsed;
    if (item.playing)
        position += now - item.receivedAt;
    // A duration of 0 means unknown and sets no limit. With elapsed 10 received at 100, a playing
    // item stands at 13 at time 103, or at 12 if its duration is 12.
    if (item.duration > 0 && item.duration < position)
        position = item.duration;

    Track t;
    t.source = MediaSource::system;
    t.appID = item.parent.value_or(item.bundle);
    // The album is not part of the id, so the same title and artist from one application keep
    // their id when only the album changes.
    t.id = t.appID + QLatin1Char('|') + item.title + QLatin1Char('|') + item.artist;
    t.name = item.title;
    t.artist = item.artist;
    t.album = item.album;
    t.duration = item.duration;
    t.position = position;
    t.isPlaying = item.playing;
    t.artHash = item.artHash;
    t.url = item.url;
    return t;
}

bool nowPlayingNews(const std::optional<NowPlayingItem> &before, const std::optional<NowPlayingItem> &next)
{
    if (!before || !next)
        return before.has_value() != next.has_value();
    // The earlier item is projected to the moment the next one arrived, so the two positions can
    // be compared directly.
    const std::optional<Track> expected = systemTrack(before, next->receivedAt);
    if (!expected)
        return true; // the earlier line had gone stale
    // The two fields that differ on ordinary lines are levelled first, so the comparison covers
    // all the others. For a playing item with elapsed 10 at time 100, the expected elapsed at 102
    // is 12: a line saying 12.3 is no news, one saying 14 is.
    NowPlayingItem same = *next;
    same.elapsed = before->elapsed;
    same.receivedAt = before->receivedAt;
    return !(same == *before) || std::abs(next->elapsed - expected->position) > kNowPlayingJump;
}

} // namespace velmora
