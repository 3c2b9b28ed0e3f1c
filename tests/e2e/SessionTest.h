// The fixture most end-to-end tests share: a private bus, a 1512 x 982 Xvfb without a notch, the
// pointer parked away from the top strip, and the application (launched by each test).
#pragma once
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

namespace velmora::test {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        x.movePointer(100, 500);
    }
    // Waits until a track is shown (the pill only stays for a track).
    bool trackShown() { return spinUntil([this] { return app.field(QStringLiteral("pill")) == 1; }, 20000); }

    PrivateBus bus;
    XSession x{1512, 982};
    VelmoraApp app;
};

} // namespace velmora::test
