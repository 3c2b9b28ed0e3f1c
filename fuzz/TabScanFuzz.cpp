// A browser's tab scan reply: any text gives tracks with a title, capped texts, finite times and
// absolute artwork addresses, or a problem of the scanned browser.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "core/BrowserScan.h"
#include "core/OutsideText.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const BrowserResult result = BrowserScan::parse(MediaSource::chrome, reply);
    FUZZ_CHECK(!result.problem || *result.problem == PlayerState::needsBrowserJS(MediaSource::chrome));
    FUZZ_CHECK(result.tracks.size() <= reply.count(QChar(30)) + 1);
    for (const Track &t : result.tracks) {
        FUZZ_CHECK(t.source == MediaSource::chrome && !t.name.isEmpty());
        for (const QString &text : {t.id, t.name, t.artist, t.album, t.url})
            FUZZ_CHECK(text.size() <= kOutsideTextLimit);
        FUZZ_CHECK(std::isfinite(t.duration) && std::isfinite(t.position));
        FUZZ_CHECK(t.artworkURLs.size() <= 3);
        for (const QUrl &url : t.artworkURLs)
            FUZZ_CHECK(url.isValid() && !url.isRelative());
    }
    return 0;
}
