// Reads one line of the Now Playing stream (Quillfeed's JSON) and turns the last item into the
// system track. Pure: no images, no threads, no processes.
#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "core/Media.h"

namespace velmora {

// One parsed line with a title.
struct NowPlayingItem {
    QString title;
    QString artist;  // empty when absent or not a string
    QString album;   // empty when absent or not a string
    double duration = 0;
    double elapsed = 0;
    bool playing = false;
    QString bundle;  // empty when absent or null
    std::optional<QString> parent;
    qint64 artHash = 0;
    QString url;     // the page a browser plays: http or https only, else empty
    double receivedAt = 0; // clock seconds when the line was parsed

    bool operator==(const NowPlayingItem &) const = default;
};

struct NowPlayingLine {
    qint64 artHash = 0;
    QByteArray art; // the decoded "art" bytes; empty when absent or not Base64
    std::optional<NowPlayingItem> item; // none when the title is missing, empty or not a string
};

// None when the line is not JSON or not an object (such lines are skipped).
std::optional<NowPlayingLine> parseNowPlayingLine(QByteArrayView line, double now);

// A line older than this means the stream stalled.
constexpr double kNowPlayingStaleAfter = 6.0;

// The system track for the latest item: none without one or once it is stale; the position is
// carried forward while playing and never passes a known duration.
std::optional<Track> systemTrack(const std::optional<NowPlayingItem> &latest, double now);

// An elapsed time this far from where the earlier line's would have moved to is a seek.
constexpr double kNowPlayingJump = 1.0;

// Whether the `next` line tells the panel something `before` did not: an item that came or went,
// another track, state, artwork or page, a line after the earlier one went stale, or an elapsed
// time that jumped (kNowPlayingJump). A line that only moves the time on as expected tells nothing.
bool nowPlayingNews(const std::optional<NowPlayingItem> &before, const std::optional<NowPlayingItem> &next);

} // namespace velmora
