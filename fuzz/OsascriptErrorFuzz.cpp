// The error number of an osascript error text: 0, or the number written in brackets at its end.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "core/ScriptResult.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const int code = OSA::errorNumberFromText(text);
    FUZZ_CHECK(code == 0 || text.contains(QStringLiteral(")")));
    // A text that ends in a bracketed number, whatever blanks follow, gives that number.
    const QString stamped = text + QStringLiteral(" (-1743)") + (size % 2 ? QStringLiteral("\t\r\n") : QString());
    FUZZ_CHECK(OSA::errorNumberFromText(stamped) == -1743);
    return 0;
}
