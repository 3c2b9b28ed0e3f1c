// The artwork cache's decode and crop of downloaded bytes: any bytes give no cover or a square
// one no wider than asked, within the reader's allocation limit.
#include <QByteArray>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzCheck.h"
#include "sources/ArtworkCache.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr int side = 200; // the player's 100 pt cover on a 2x screen
    const QImage cover = ArtworkCache::decodeCover(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), side);
    if (cover.isNull())
        return 0;
    FUZZ_CHECK(std::abs(cover.width() - cover.height()) <= 1);
    FUZZ_CHECK(cover.width() <= side);
    FUZZ_CHECK(cover.sizeInBytes() <= qsizetype(QImageReader::allocationLimit()) * 1024 * 1024);
    return 0;
}
