// Spotify's eight-field reply: any text gives nothing playing or a track with capped texts,
// finite times and at most one absolute artwork address.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "core/OutsideText.h"
#include "core/SpotifyReply.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const PlayerState state = SpotifyReply::parse(reply);
    if (!state.isTrack()) {
        FUZZ_CHECK(state == PlayerState::nothingPlaying());
        return 0;
    }
    const Track &t = state.track();
    FUZZ_CHECK(t.source == MediaSource::spotify && !t.id.isEmpty());
    for (const QString &text : {t.id, t.name, t.artist, t.album})
        FUZZ_CHECK(text.size() <= kOutsideTextLimit);
    FUZZ_CHECK(std::isfinite(t.duration) && std::isfinite(t.position));
    FUZZ_CHECK(t.artworkURLs.size() <= 1);
    for (const QUrl &url : t.artworkURLs)
        FUZZ_CHECK(url.isValid());
    return 0;
}
