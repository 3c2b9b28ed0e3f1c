// The browser bridge's statement that runs a page script follows the browser's dialect.
#include <gtest/gtest.h>

#include "sources/macos/BrowserBridge.h"

using namespace velmora;

TEST(BrowserBridgeTest, RunStatementFollowsTheKind)
{
    EXPECT_EQ(BrowserBridge(MediaSource::chrome).runJS(QStringLiteral("s()"), QStringLiteral("t")),
              QStringLiteral("execute t javascript \"s()\""));
    EXPECT_EQ(BrowserBridge(MediaSource::safari).runJS(QStringLiteral("s()"), QStringLiteral("t")),
              QStringLiteral("do JavaScript \"s()\" in t"));
}
