// The browser bridge without a browser: on Linux tabs cannot be scripted, so the browsers read
// as not running, scans answer at once with nothing and commands send nothing.
#include <atomic>
#include <gtest/gtest.h>

#include "sources/BrowserBridge.h"
#include "support/Wait.h"

using namespace velmora;

TEST(BrowserBridgeTest, BrowsersAreNotScriptableHere)
{
    std::atomic<int> scripts{0};
    for (MediaSource kind : {MediaSource::chrome, MediaSource::safari}) {
        BrowserBridge::Environment env;
        env.runExternal = [&](const QString &, double) { ++scripts; return OSAResult::success({}); };
        BrowserBridge bridge(kind, env); // the platform's running check
        EXPECT_EQ(bridge.kind(), kind);
        EXPECT_FALSE(bridge.isRunning());

        std::optional<BrowserBridge::Result> got;
        bridge.fetch([&](BrowserBridge::Result r) { got = r; });
        ASSERT_TRUE(got.has_value()) << "answered at once";
        EXPECT_EQ(*got, BrowserBridge::Result{});

        bridge.control(QStringLiteral("1"), BrowserScripts::playPauseJS());
        bridge.seek(QStringLiteral("1"), 10);
        bridge.showTab(QStringLiteral("1"));
    }
    OSA::browserQueue().waitUntilIdle();
    EXPECT_EQ(scripts, 0);
}

TEST(BrowserBridgeTest, RunStatementFollowsTheKind)
{
    EXPECT_EQ(BrowserBridge(MediaSource::chrome).runJS(QStringLiteral("s()"), QStringLiteral("t")),
              QStringLiteral("execute t javascript \"s()\""));
    EXPECT_EQ(BrowserBridge(MediaSource::safari).runJS(QStringLiteral("s()"), QStringLiteral("t")),
              QStringLiteral("do JavaScript \"s()\" in t"));
}
