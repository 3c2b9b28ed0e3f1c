// Reading a browser tab scan: the reply of records (character 30) of three fields (character
// 31), "NOJS" or a failure, into tracks and an optional problem. Pure; never runs a script.
#pragma once
#include <QList>
#include <optional>

#include "core/Media.h"

namespace velmora {

// The answer of one browser scan.
struct BrowserResult {
    QList<Track> tracks;                 // one per tab with media, in window and tab order
    std::optional<PlayerState> problem;  // notAllowed(kind) or needsBrowserJS(kind), else none

    bool operator==(const BrowserResult &other) const = default;
};

namespace BrowserScan {

// Where YouTube's video thumbnails are served from ("<host>/vi/<id>/hq720.jpg").
inline constexpr const char *youtubeThumbnailHost = "https://i.ytimg.com";

// A successful scan reply as tracks of `kind`; "NOJS" gives the needsBrowserJS problem.
// Records that are short, not a JSON object, or without a title are skipped.
BrowserResult parse(MediaSource kind, const QString &reply);

// A failed scan: notAllowed for -1743 and -1744, otherwise nothing at all.
BrowserResult fromFailure(MediaSource kind, int errorCode);

} // namespace BrowserScan
} // namespace velmora
