// The layer-shell probe when nothing answers: no socket, and a socket whose owner never speaks.
// Either way it gives no answer, within its time-out. (Against a real compositor: the sway test.)
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/wayland/LayerShellProbe.h"

using namespace velmora;

TEST(LayerShellProbe, NoCompositorGivesNoAnswer)
{
    QTemporaryDir dir;
    EXPECT_EQ(LayerShellProbe::offersLayerShell(dir.filePath(QStringLiteral("wayland-9")).toUtf8(), 200), std::nullopt);
    EXPECT_EQ(LayerShellProbe::offersLayerShell(QByteArray(), 200), std::nullopt);

    // A socket that takes the connection and never answers.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir.filePath(QStringLiteral("wayland-silent"))));
    EXPECT_EQ(LayerShellProbe::offersLayerShell(silent.fullServerName().toUtf8(), 300), std::nullopt);
}
