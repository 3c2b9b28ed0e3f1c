// Velmora under KDE's Wayland compositor (kwin_wayland 5.27, virtual mode): it offers the layer
// shell, so Velmora runs natively and its pill maps as a layer surface. Kwin gives an ordinary
// client neither a pointer nor the screen's pixels, so the facts come from Velmora's state line.
#include <gtest/gtest.h>

#include "KwinSession.h"
#include "SessionApp.h"
#include "support/SessionUser.h"
#include "support/Wait.h"

using namespace velmora::test;

TEST(KwinEndToEnd, TheRouteIsNativeAndThePillMaps)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    KwinSession kwin(user);
    ASSERT_TRUE(kwin.failure().isEmpty()) << kwin.failure().toStdString();

    SessionApp app(user);
    // The 1920 x 1080 virtual screen: the strip behind the notch at its top centre.
    ASSERT_TRUE(app.launch([&](const QString &script) { return kwin.start(script); }, QStringLiteral("zone={{860, 1076}, {200, 4}}"),
                           {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")}}))
        << app.logText().toStdString();
    EXPECT_EQ(app.log().filter(QStringLiteral("Notch: display route: ")).join(QLatin1Char('\n')).toStdString(),
              "Notch: display route: native Wayland (layer shell)");
    // panelOnScreen: the pill's surface is configured and shows a frame.
    EXPECT_TRUE(spinUntil(
        [&] {
            const QString state = app.stateLine();
            return state.contains(QStringLiteral("panelVisible=1 panelOnScreen=1")) && state.contains(QStringLiteral("pill=1"));
        },
        10000))
        << app.stateLine().toStdString();
}
