// The panel steps aside on its screen: a full-screen window there (with "hide", the default)
// hides the pill, the sensor and the panel, closes an open panel and ends its pin; a locker (an
// unmanaged window over the whole screen) hides them whatever the setting and keeps the open state
// and the pin for when it goes; with "show" a full-screen window changes nothing. While aside,
// nothing opens. Within the display's next report after the cover goes, the pill is back.
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "controller/Owners.h"
#include "controller/Playback.h"
#include "core/Settings.h"
#include "platform/Screens.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"

using namespace velmora;
using ScreenCover::Aside;

namespace {

class StepAside : public ::testing::Test {
protected:
    void SetUp() override
    {
        owners.build();
        owners.playback.setFetch([](std::function<void(PlayerState)> done) {
            Track t;
            t.source = MediaSource::spotify;
            t.id = QStringLiteral("spotify:track:1");
            t.name = QStringLiteral("Song");
            t.duration = 200;
            t.isPlaying = true;
            done(PlayerState::playing(t));
        });
        owners.playback.poll();
        ASSERT_TRUE(test::spinUntil([&] { return panel().panel()->isVisible(); })) << "the pill shows";
        QObject::connect(&panel(), &AppDelegate::pinChanged, [this](bool on) { pinned = on; });
    }

    AppDelegate &panel() { return owners.panel; }
    bool anythingShows() { return panel().panel()->isVisible() || panel().sensor().window()->isVisible(); }
    Rect screen() { return Screens::all().at(0).frame; }

    test::ScratchSettings scratch;
    ManualClock clock;
    test::FakeServices fakes{scratch.settings, clock};
    Owners owners{scratch.settings, fakes.services, clock};
    bool pinned = false;
};

} // namespace

TEST_F(StepAside, APinnedPanelMeetsAFullScreenWindowOrALocker)
{
    const Rect s = screen();
    const Rect elsewhere{s.maxX(), s.y, s.width, s.height};
    struct Row {
        const char *name;
        const char *setting;
        ScreenCover::Window cover;
        Aside aside;
        bool openAfter; // still open (and pinned) while covered and after
    } rows[] = {
        {"full screen, hide", "hide", {s, true, false}, Aside::fullScreen, false},
        {"full screen, show", "show", {s, true, false}, Aside::none, true},
        {"full screen on another monitor, hide", "hide", {elsewhere, true, false}, Aside::none, true},
        {"a locker, hide", "hide", {s, false, true}, Aside::shielded, true},
        {"a locker, show", "show", {s, false, true}, Aside::shielded, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        scratch.settings.set(Settings::fullScreenBehaviour, QString::fromLatin1(row.setting));
        EXPECT_EQ(fakes.display.aboveFullScreen, row.setting == std::string("show")) << "the layer follows the setting";
        panel().togglePin();
        ASSERT_TRUE(panel().isExpanded() && pinned);

        fakes.display.cover({row.cover});
        EXPECT_EQ(panel().aside(), row.aside);
        EXPECT_EQ(anythingShows(), row.aside == Aside::none);
        EXPECT_EQ(panel().isExpanded(), row.openAfter);
        EXPECT_EQ(pinned, row.openAfter);

        if (row.aside != Aside::none) {
            panel().sensor().onEnter();
            panel().togglePin();
            test::spinFor(int(scratch.settings.value(Settings::hoverDuration) * 1000) + 100);
            EXPECT_FALSE(anythingShows()) << "nothing opens while aside";
            EXPECT_EQ(pinned, row.openAfter) << "nor is the pin toggled";
        }

        fakes.display.cover({});
        EXPECT_EQ(panel().aside(), Aside::none);
        EXPECT_TRUE(panel().panel()->isVisible()) << "the pill (or the open panel) is back at once";
        EXPECT_TRUE(panel().sensor().window()->isVisible());
        EXPECT_EQ(panel().isExpanded(), row.openAfter);
        EXPECT_EQ(pinned, row.openAfter);
        if (pinned)
            panel().togglePin();
        panel().collapse(AppDelegate::Close::atOnce);
    }
}

TEST_F(StepAside, ChangingTheSettingWhileFullScreenStepsAsideOrBack)
{
    fakes.display.cover({{screen(), true, false}});
    ASSERT_EQ(panel().aside(), Aside::fullScreen);
    scratch.settings.set(Settings::fullScreenBehaviour, QStringLiteral("show"));
    EXPECT_EQ(panel().aside(), Aside::none);
    EXPECT_TRUE(panel().panel()->isVisible());
    scratch.settings.set(Settings::fullScreenBehaviour, QStringLiteral("hide"));
    EXPECT_EQ(panel().aside(), Aside::fullScreen);
    EXPECT_FALSE(anythingShows());
}
