// A desktop entry's text: any text gives capped fields and an argument list without a shell,
// never longer than the Exec line's words.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "core/DesktopEntryText.h"
#include "core/OutsideText.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const DesktopEntryFields fields = readDesktopEntryFields(text);
    FUZZ_CHECK(fields.name.size() <= kOutsideTextLimit);
    FUZZ_CHECK(fields.exec.size() <= text.size());
    const QString path = QStringLiteral("/usr/share/applications/x.desktop");
    const QStringList args = desktopExecArguments(fields, path);
    FUZZ_CHECK(args.size() <= fields.exec.size() + 2); // %i adds "--icon" and the icon
    FUZZ_CHECK(desktopEntryFallbackName(text).size() <= text.size());
    return 0;
}
