// Quillfeed's Base64: any bytes survive encoding and decoding unchanged, and decoding any text
// gives at most three bytes for every four characters.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "logic/Base64.h"

using namespace quillfeed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string encoded = base64Encode(bytes);
    FUZZ_CHECK(encoded.size() == (size + 2) / 3 * 4);
    FUZZ_CHECK(base64Decode(encoded) == std::string(bytes));
    if (const auto decoded = base64Decode(bytes))
        FUZZ_CHECK(decoded->size() <= size / 4 * 3 + 3);
    return 0;
}
