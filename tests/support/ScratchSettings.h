// Settings over their own empty Velmora.ini in a temporary folder, so each test starts from the
// defaults and leaves nothing behind.
#pragma once
#include <QTemporaryDir>

#include "core/Settings.h"

namespace velmora::test {

struct ScratchSettings {
    QTemporaryDir folder;
    Settings settings{folder.filePath(QStringLiteral("Velmora.ini"))};
};

} // namespace velmora::test
