// Less motion end to end: with KDE's AnimationDurationFactor 0 in the app's config folder (the
// file KDE's settings write), the open panel's long title stands still, cut with an ellipsis (two
// captures a second apart are the same); set back to 1 while the app runs, the title scrolls
// again. The screen is 1512 x 982 without a notch: the open panel is 480 x 136 at (516, 0).
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QRect titleBand(642, 28, 210, 26); // the title's line in the open panel

bool writeKdeglobals(const QString &folder, const QByteArray &factor)
{
    QFile file(folder + QStringLiteral("/kdeglobals"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("[KDE]\nAnimationDurationFactor=" + factor + "\n") > 0;
}

// Whether the title's line shows the same picture twice, a second apart.
bool standsStill(const XSession &x)
{
    const QImage first = x.capture(titleBand);
    spinFor(1000);
    const QImage second = x.capture(titleBand);
    return !first.isNull() && first == second;
}
} // namespace

TEST(MotionEndToEnd, WithAnimationsOffTheTitleStandsStillAndScrollsAgainWhenTheyComeBack)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    x.movePointer(100, 500);
    QTemporaryDir music;
    const QString tone = music.filePath(QStringLiteral("long.flac"));
    ASSERT_TRUE(makeTone(tone, "A title far too long to fit the open panel, so it would scroll sideways", "Ann", 440));
    Mpv mpv({tone});
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";

    VelmoraApp app;
    ASSERT_TRUE(writeKdeglobals(app.configDir(), "0"));
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_FALSE(app.waitForLine(QStringLiteral("Motion: reduced (KDE AnimationDurationFactor 0)"), 10000).isEmpty()) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 20000)) << app.logText().toStdString();
    spinFor(2500); // the track is shown, past the loop's first pause
    EXPECT_TRUE(standsStill(x)) << "the title moved with animations off";

    ASSERT_TRUE(writeKdeglobals(app.configDir(), "1"));
    ASSERT_FALSE(app.waitForLine(QStringLiteral("Motion: full"), 10000).isEmpty()) << app.logText().toStdString();
    spinFor(2000); // the loop's pause at its start
    EXPECT_FALSE(standsStill(x)) << "the title should scroll again";
}
