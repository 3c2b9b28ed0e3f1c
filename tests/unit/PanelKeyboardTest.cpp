// The keyboard in a panel opened by `velmora --panel`, over the real player view: the reading
// order Tab walks, the keys that press and seek (sent to the panel's window as the display
// delivers them), the focus ring, and the panel's owner taking and handing back the keyboard.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "controller/Owners.h"
#include "support/FakeServices.h"
#include "support/ScratchSettings.h"
#include "views/NotchPanel.h"
#include "views/PanelKeyboard.h"
#include "views/PlayerView.h"

using namespace velmora;

namespace {

// The position is 100 of 200 s, far enough from both ends that the seek steps of 5 and 30 s in the
// tests below are not clamped.
Track spotifySong()
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:abc");
    t.name = QStringLiteral("Song");
    t.artist = QStringLiteral("Artist");
    t.duration = 200;
    t.position = 100;
    t.isPlaying = true;
    return t;
}

// The events go to the native window and not to a widget, so the keyboard code has to route them
// itself. The widget must have been shown first, because windowHandle() is null until the native
// window exists. sendEvent delivers before it returns, so callers can check results at once, and
// it does not take ownership of the events on the stack.
void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(window->windowHandle(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window->windowHandle(), &up);
}

// Controls are identified by their accessible names, so renaming one for screen readers changes
// the expected lists here. A null widget gives a readable "(none)" in a failure.
QString nameOf(const QWidget *w) { return w ? w->accessibleName() : QStringLiteral("(none)"); }

// The player view shown as its own window, with a Spotify song, two players and two launchers.
struct Panel {
    PlayerView player;
    // Declared after the player it points to, so it is built second and destroyed first.
    PanelKeyboard keys{&player, &player};
    QStringList calls;
    std::vector<double> seeks;

    Panel()
    {
        player.resize(480, 144);
        player.setTopInset(32);
        // The callback is never called, so no desktop entry is read and the launchers keep the
        // names "foot" and "mpv" that the tests expect. It has to be in place before rebuild().
        player.apps->loadApp = [](const QString &, std::function<void(const DesktopEntry::Info &)>) {};
        player.apps->paths = {QStringLiteral("/apps/foot.desktop"), QStringLiteral("/apps/mpv.desktop")};
        player.apps->rebuild();
        player.setRightSide(QStringLiteral("apps"));
        player.strip->update({{QStringLiteral("spotify"), {}, QStringLiteral("Spotify"), true},
                              {QStringLiteral("system:mpv"), {}, QStringLiteral("mpv"), false}},
                             QStringLiteral("spotify"));
        // This overload fills in the track; the plain show() at the end makes the window visible,
        // which gives press() a native window to send to.
        player.show(spotifySong(), QImage());
        player.onPlayPause = [this] { calls << QStringLiteral("play/pause"); };
        player.onNext = [this] { calls << QStringLiteral("next"); };
        player.onSettings = [this] { calls << QStringLiteral("settings"); };
        player.onSeek = [this](double seconds) { seeks.push_back(seconds); };
        keys.onEscape = [this] { calls << QStringLiteral("escape"); };
        player.show();
    }
};

} // namespace

TEST(PanelKeyboard, TabWalksEveryShownControlInReadingOrderAndWraps)
{
    Panel panel;
    panel.keys.start();
    EXPECT_EQ(nameOf(panel.keys.focused()), QStringLiteral("Pause")) << "the focus starts on play/pause";
    const QStringList order = {
        QStringLiteral("Spotify, playing"), QStringLiteral("mpv, paused"), QStringLiteral("All media"),
        QStringLiteral("Previous"), QStringLiteral("Pause"), QStringLiteral("Next"), QStringLiteral("Save to Liked Songs"),
        QStringLiteral("Position"), QStringLiteral("foot"), QStringLiteral("mpv"),
        QStringLiteral("Hide the song around the notch"), QStringLiteral("Settings")};
    QStringList walked;
    // The list of controls is checked directly first, so a failure there can be told apart from
    // one in the key handling below.
    for (QWidget *w : panel.keys.controls())
        walked << nameOf(w);
    EXPECT_EQ(walked, order);

    QStringList forward, backward;
    // As many presses as there are controls make one full lap, which must end on the starting
    // control.
    for (int i = 0; i < order.size(); ++i) {
        press(&panel.player, Qt::Key_Tab);
        forward << nameOf(panel.keys.focused());
    }
    for (int i = 0; i < order.size(); ++i) {
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
        press(&panel.player, Qt::Key_Backtab, Qt::ShiftModifier);
        backward << nameOf(panel.keys.focused());
    }
    // From play/pause: on to the gear, round to the tabs and back to play/pause; and back again.
    EXPECT_EQ(forward, order.mid(5) + order.mid(0, 5));
    QStringList reversed(order.rbegin(), order.rend());
    const qsizetype pause = reversed.indexOf(QStringLiteral("Pause"));
    // Pause is at index 4 of 12, so at 7 in the reversed list. Going back gives the four controls
    // before it, then the gear and the rest down to Pause itself.
    EXPECT_EQ(backward, reversed.mid(pause + 1) + reversed.mid(0, pause + 1));

    // A message hides the transport: Tab skips what is not shown.
    panel.player.showMessage(QStringLiteral("Nothing playing"), QString(), std::nullopt);
    // controls() is asked again after the message, so the list has to follow what is shown now and
    // not what was there at start().
    for (QWidget *w : panel.keys.controls())
        EXPECT_FALSE(QStringList({"Previous", "Pause", "Next", "Position"}).contains(nameOf(w))) << nameOf(w).toStdString();
}

TEST(PanelKeyboard, KeysPressSeekAndCloseOnlyWhileStarted)
{
    struct Row {
        const char *name;
        int tabs; // from play/pause
        int key;
        QStringList calls;
        std::vector<double> seeks;
    };
    // The tabs count from Pause: 1 reaches Next, 3 the position bar and 7 the gear. Seeks start
    // from 100 s, so an arrow gives 105 or 95 and a page key 130 or 70. Rows with both lists empty
    // check that a key does nothing on that control.
    const Row rows[] = {
        {"Space on play/pause", 0, Qt::Key_Space, {"play/pause"}, {}},
        {"Enter on next", 1, Qt::Key_Return, {"next"}, {}},
        {"keypad Enter on the gear", 7, Qt::Key_Enter, {"settings"}, {}},
        {"Right on the seek bar", 3, Qt::Key_Right, {}, {105}},
        {"Left on the seek bar", 3, Qt::Key_Left, {}, {95}},
        {"Page Up on the seek bar", 3, Qt::Key_PageUp, {}, {130}},
        {"Page Down on the seek bar", 3, Qt::Key_PageDown, {}, {70}},
        {"Space on the seek bar", 3, Qt::Key_Space, {}, {}},
        {"Right on a button", 0, Qt::Key_Right, {}, {}},
        {"Escape", 2, Qt::Key_Escape, {"escape"}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new panel for each row puts the focus back on play/pause and empties the recorded
        // calls.
        Panel panel;
        panel.keys.start();
        for (int i = 0; i < row.tabs; ++i)
            press(&panel.player, Qt::Key_Tab);
        press(&panel.player, row.key);
        EXPECT_EQ(panel.calls, row.calls);
        EXPECT_EQ(panel.seeks, row.seeks);
    }

    Panel stopped;
    stopped.keys.start();
    // After stop() the key events still reach the window, but no callback may run and no control
    // keeps the focus.
    stopped.keys.stop();
    press(&stopped.player, Qt::Key_Space);
    press(&stopped.player, Qt::Key_Escape);
    EXPECT_TRUE(stopped.calls.isEmpty()) << "a panel that handed the keyboard back answers no key";
    EXPECT_EQ(stopped.keys.focused(), nullptr);
}

TEST(PanelKeyboard, TheFocusedControlWearsTheRingAndOnlyIt)
{
    Panel panel;
    // Samples one pixel near the left edge at mid-height, where the ring is drawn. Comparing the
    // next button with the play button's colours relies on both looking the same at that spot when
    // unfocused.
    const auto ringPixel = [](QWidget *w) { return w->grab().toImage().pixelColor(1, w->height() / 2); };
    const QColor before = ringPixel(panel.player.playButton);
    panel.keys.start();
    const QColor on = ringPixel(panel.player.playButton);
    EXPECT_GT(on.alpha(), 150);
    EXPECT_GT(on.lightness(), 200);
    EXPECT_NE(on, before);
    EXPECT_EQ(ringPixel(panel.player.nextButton), before) << "no ring on a control without the focus";
    press(&panel.player, Qt::Key_Tab);
    EXPECT_EQ(ringPixel(panel.player.playButton), before) << "the ring moved on";
    EXPECT_EQ(ringPixel(panel.player.nextButton), on);
    panel.keys.stop();
    EXPECT_EQ(ringPixel(panel.player.nextButton), before);
}

namespace {
// A display that records who holds the keyboard.
class KeyboardDisplay : public test::FakeDisplay {
public:
    void takeKeyboard(QWidget *window, std::function<void()> lostFocus) override
    {
        holder = window;
        // Kept so that a test can call it and play the part of the display reporting that another
        // window took the focus.
        lost = std::move(lostFocus);
    }
    void releaseKeyboard(QWidget *window) override
    {
        // A release from a window that is not the holder changes nothing, so the tests see a wrong
        // window being passed as a keyboard still held.
        if (holder == window)
            holder = nullptr;
    }
    QWidget *holder = nullptr;
    std::function<void()> lost;
};
} // namespace

TEST(PanelKeyboard, ThePanelHoldsTheKeyboardFromTheVerbUntilItCloses)
{
    struct Row {
        const char *name;
        std::function<void(AppDelegate &, KeyboardDisplay &)> close;
    };
    // Each way of closing must end in the same state, whether it starts from a verb, a key, the
    // display or a direct collapse.
    const Row rows[] = {
        {"toggle again", [](AppDelegate &a, KeyboardDisplay &) { a.panelVerb(PanelVerb::toggle); }},
        {"close", [](AppDelegate &a, KeyboardDisplay &) { a.panelVerb(PanelVerb::close); }},
        {"Escape", [](AppDelegate &a, KeyboardDisplay &) { press(a.panel(), Qt::Key_Escape); }},
        {"the focus went to another window", [](AppDelegate &, KeyboardDisplay &d) { d.lost(); }},
        {"a reset of a panel nobody sees", [](AppDelegate &a, KeyboardDisplay &) { a.collapse(AppDelegate::Close::atOnce); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The order of these locals matters: the owners are declared last and so destroyed first,
        // while the settings, clock, display and services they were given are still alive.
        test::ScratchSettings scratch;
        ManualClock clock;
        KeyboardDisplay display;
        Services given;
        given.display = &display;
        test::FakeServices fakes(scratch.settings, clock, given);
        Owners owners(scratch.settings, fakes.services, clock);
        owners.build();
        AppDelegate &app = owners.panel;

        app.panelVerb(PanelVerb::open);
        ASSERT_TRUE(app.isExpanded());
        EXPECT_TRUE(app.keyboardOpened());
        EXPECT_EQ(display.holder, app.panel());
        ASSERT_TRUE(app.keyboard());
        EXPECT_TRUE(app.keyboard()->started());

        row.close(app, display);
        // The manual clock is not advanced, so closing must take effect within the call and not
        // after a delay. The keyboard object outlives the close and is merely stopped.
        EXPECT_FALSE(app.isExpanded());
        EXPECT_FALSE(app.keyboardOpened());
        EXPECT_EQ(display.holder, nullptr) << "the keyboard is handed back";
        EXPECT_FALSE(app.keyboard()->started());
    }
}

TEST(PanelKeyboard, APanelThePointerOpenedTakesTheKeyboardOnOpenAndClosesOnToggle)
{
    test::ScratchSettings scratch;
    ManualClock clock;
    KeyboardDisplay display;
    Services given;
    given.display = &display;
    test::FakeServices fakes(scratch.settings, clock, given);
    Owners owners(scratch.settings, fakes.services, clock);
    owners.build();
    AppDelegate &app = owners.panel;
    app.expand(); // as the hover does
    EXPECT_FALSE(app.keyboardOpened());
    EXPECT_EQ(display.holder, nullptr) << "the pointer's panel never takes the keyboard";
    // On a panel that is already open, the open verb leaves it open and takes the keyboard.
    app.panelVerb(PanelVerb::open);
    EXPECT_TRUE(app.isExpanded());
    EXPECT_EQ(display.holder, app.panel());
    app.collapse();
    app.expand();
    // Toggle differs from open here: on a panel opened without the keyboard it closes the panel
    // instead of taking the keyboard.
    app.panelVerb(PanelVerb::toggle);
    EXPECT_FALSE(app.isExpanded());
}
