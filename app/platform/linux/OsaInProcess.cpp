// In-process AppleScript does not exist on Linux: every run fails with code 0, so callers
// take their "read failed" path. A macOS build replaces this file with NSAppleScript.
#include "platform/Osa.h"

namespace velmora::OSA {

OSAResult run(const QString &)
{
    return OSAResult::failure(0, QVariantMap{{QStringLiteral("error"),
                                              QStringLiteral("AppleScript is not available on this system")}});
}

} // namespace velmora::OSA
