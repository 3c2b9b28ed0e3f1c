// The application's reader of Quillfeed's lines: any bytes give a capped item or none, and the
// track made from it has finite numbers and never passes its duration.
#include <QByteArrayView>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "core/NowPlayingLine.h"
#include "core/OutsideText.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto line = parseNowPlayingLine(QByteArrayView(data, qsizetype(size)), 1000);
    if (!line)
        return 0;
    FUZZ_CHECK(std::size_t(line->art.size()) <= size);
    if (!line->item)
        return 0;
    const NowPlayingItem &item = *line->item;
    FUZZ_CHECK(!item.title.isEmpty());
    for (const QString &text : {item.title, item.artist, item.album, item.bundle, item.parent.value_or(QString())})
        FUZZ_CHECK(text.size() <= kOutsideTextLimit);
    FUZZ_CHECK(std::isfinite(item.duration) && std::isfinite(item.elapsed));
    FUZZ_CHECK(item.artHash == line->artHash);
    for (double later : {0.0, 2.5, 5.9, 6.0}) {
        const auto track = systemTrack(item, 1000 + later);
        FUZZ_CHECK(track.has_value() == (later < kNowPlayingStaleAfter));
        if (!track)
            continue;
        FUZZ_CHECK(std::isfinite(track->position));
        FUZZ_CHECK(item.duration <= 0 || track->position <= item.duration);
        FUZZ_CHECK(track->name == item.title);
    }
    return 0;
}
