// The settings window's refresh rules and list rules as tables of facts: the Spotify status
// lines, the hidden-app note, the pop-up's index, the duration texts, the media-key note, and
// adding and removing launcher apps.
#include <gtest/gtest.h>

#include "core/SettingsPage.h"

using namespace velmora;

// Each row goes into fresh facts, so one row can't leak into the next. Being connected outranks
// the client ID, and the ID's length picks among the rest. The last row carries the user Ada
// without a connection, which shows that a known name alone doesn't count as connected.
TEST(SettingsPage, SpotifyStatusAndButtonFollowTheFirstCaseThatApplies)
{
    struct Row {
        const char *name;
        bool connected;
        QString user, clientID;
        QString status, button;
    };
    // Only the length matters to the expected texts: 32 letters read as saved, 31 bring the
    // message that names the count.
    const QString id32(32, QLatin1Char('a'));
    const Row rows[] = {
        {"connected with a user", true, QStringLiteral("Ada"), id32,
         QStringLiteral("Connected as Ada. The + in the panel saves the song to Liked Songs."), QStringLiteral("Disconnect")},
        {"connected without a user", true, {}, id32, QStringLiteral("Connected. The + in the panel saves the song to Liked Songs."),
         QStringLiteral("Disconnect")},
        {"32 characters", false, {}, id32, QStringLiteral("Client ID saved ✓ (32 characters). Now click Connect Spotify."),
         QStringLiteral("Connect Spotify")},
        {"31 characters", false, {}, QString(31, QLatin1Char('b')),
         QStringLiteral("Client ID has 31 characters; Spotify's are 32. Check what you copied, then click Connect Spotify."),
         QStringLiteral("Connect Spotify")},
        {"no client ID", false, QStringLiteral("Ada"), {},
         QStringLiteral("Not connected. Paste the Client ID above, then click Connect Spotify."), QStringLiteral("Connect Spotify")},
    };
    for (const Row &row : rows) {
        SettingsFacts f;
        f.spotifyConnected = row.connected;
        f.spotifyUser = row.user;
        f.clientID = row.clientID;
        // The page's rules are a plain function from facts to what is shown, so no window or
        // settings file is needed here.
        const SettingsShown s = settingsShown(f);
        // The status is optional, and an empty optional never equals a text, so this also proves
        // that a status is given at all.
        EXPECT_EQ(s.status, row.status) << row.name;
        EXPECT_EQ(s.connectTitle, row.button) << row.name;
        // The steps are hidden exactly while connected, and the subtitle below mentions them only
        // when they can be seen.
        EXPECT_EQ(s.stepsHidden, row.connected) << row.name;
        EXPECT_EQ(s.clientSubtitle, row.connected ? QStringLiteral("From your Spotify developer app")
                                                  : QStringLiteral("From your Spotify developer app (steps below)"))
            << row.name;
    }

    // No value here means "leave the line and the button as they are". A refresh during a sign-in
    // would otherwise overwrite the waiting message.
    SettingsFacts signingIn;
    signingIn.connecting = true;
    EXPECT_FALSE(settingsShown(signingIn).status.has_value()) << "a sign-in under way keeps its status line";
    EXPECT_FALSE(settingsShown(signingIn).connectTitle.has_value());
}

TEST(SettingsPage, HiddenAppNoteShowsOnlyWhenBothDockAndMenuBarAreOff)
{
    struct Row { bool dock, menuBar, noted; };
    // All four combinations are listed. The note needs both switches off, because either one still
    // leaves the user a way to reach the app.
    for (const Row row : {Row{false, false, true}, Row{true, false, false}, Row{false, true, false}, Row{true, true, false}}) {
        SettingsFacts f;
        f.showInDock = row.dock;
        f.showInMenuBar = row.menuBar;
        EXPECT_EQ(settingsShown(f).note,
                  row.noted ? QStringLiteral("The app is hidden from the Dock and the menu bar. Open Settings from the gear in the notch panel.")
                            : QString())
            << row.dock << row.menuBar;
    }
}

// The stored word drives four things at once: the pop-up's index, the word the toggle switches to,
// the card's opacity and the toggle's title. Only "apps" toggles to "stats"; every other row,
// "none" and the unknown "sideways" included, toggles to "apps".
TEST(SettingsPage, RightSidePopupToggleAndAppsCard)
{
    struct Row { QString stored; int index; QString toggled; double opacity; QString toggleTitle; };
    const Row rows[] = {
        {QStringLiteral("stats"), 0, QStringLiteral("apps"), 0.75, QStringLiteral("Show these apps instead")},
        {QStringLiteral("apps"), 1, QStringLiteral("stats"), 1.0, QStringLiteral("Show CPU · RAM · HD instead")},
        {QStringLiteral("none"), 2, QStringLiteral("apps"), 0.75, QStringLiteral("Show these apps instead")},
        {QStringLiteral("sideways"), 0, QStringLiteral("apps"), 0.75, QStringLiteral("Show these apps instead")},
    };
    for (const Row &row : rows) {
        SettingsFacts f;
        f.rightSide = row.stored;
        // The toggle is hidden while the list is empty, so each row needs one app for the check at
        // the end of the loop.
        f.apps = {QStringLiteral("/usr/share/applications/vlc.desktop")};
        const SettingsShown s = settingsShown(f);
        EXPECT_EQ(s.rightSideIndex, row.index) << row.stored.toStdString();
        // The toggle is given the stored word as it stands, so it has to cope with an unknown word
        // itself and not rely on the pop-up's index.
        EXPECT_EQ(toggledRightSide(row.stored), row.toggled) << row.stored.toStdString();
        EXPECT_DOUBLE_EQ(s.appsCardOpacity, row.opacity) << row.stored.toStdString();
        EXPECT_EQ(s.sideToggleTitle, row.toggleTitle) << row.stored.toStdString();
        EXPECT_FALSE(s.sideToggleHidden);
    }
    EXPECT_TRUE(settingsShown(SettingsFacts{}).sideToggleHidden) << "no apps: no toggle";

    // Tags outside the three clamp to the nearest item.
    EXPECT_EQ(rightSideForTag(-3), QStringLiteral("stats"));
    // Tags count the items from 0: stats, apps, none. So -3 lands on 0 and 9 lands on 2.
    EXPECT_EQ(rightSideForTag(1), QStringLiteral("apps"));
    EXPECT_EQ(rightSideForTag(2), QStringLiteral("none"));
    EXPECT_EQ(rightSideForTag(9), QStringLiteral("none"));
}

// The match is exact: "Show" with a capital isn't "show" and falls back to index 0, which is hide.
TEST(SettingsPage, FullScreenPopupReadsAndStoresTheBehaviour)
{
    struct Row { QString stored; int index; };
    const Row rows[] = {{QStringLiteral("hide"), 0}, {QStringLiteral("show"), 1}, {QStringLiteral("Show"), 0}, {QString(), 0}};
    for (const Row &row : rows) {
        SettingsFacts f;
        f.fullScreenBehaviour = row.stored;
        EXPECT_EQ(settingsShown(f).fullScreenIndex, row.index) << row.stored.toStdString();
    }
    EXPECT_EQ(fullScreenForIndex(1), QStringLiteral("show"));
    EXPECT_EQ(fullScreenForIndex(0), QStringLiteral("hide"));
    // An index past the last item gives the same word as index 1, so a bad index still yields a
    // word that can be stored.
    EXPECT_EQ(fullScreenForIndex(5), QStringLiteral("show"));
}

// A tick is 0.05 seconds, so 0.15 is tick 3 and 0.5 is tick 10. The slider ends at tick 20, yet
// the text keeps the stored time: 3.0 sits at tick 20 and still reads "3.00s". A time as small as
// 0.005 rounds to tick 0 and reads "instant".
TEST(SettingsPage, DurationsSnapToTicksAndReadAsText)
{
    struct Row { double hover; int tick; const char *text; };
    const Row rows[] = {{0, 0, "instant"}, {0.005, 0, "instant"}, {0.15, 3, "0.15s"}, {0.5, 10, "0.50s"}, {1.0, 20, "1.00s"},
                        {3.0, 20, "3.00s"}};
    for (const Row &row : rows) {
        SettingsFacts f;
        f.hoverDuration = row.hover;
        const SettingsShown s = settingsShown(f);
        // Tick and text are checked apart because they come from the same duration but only the
        // tick is clamped.
        EXPECT_EQ(s.hoverTick, row.tick) << row.hover;
        EXPECT_EQ(s.hoverText, QLatin1String(row.text)) << row.hover;
    }
    SettingsFacts f;
    f.closeDuration = 0;
    EXPECT_EQ(settingsShown(f).closeText, QStringLiteral("0.00s")) << "the close duration never reads instant";
    // The close slider has a lowest tick of its own, so a stored 0 rests there while the text
    // still says 0.00s.
    EXPECT_EQ(settingsShown(f).closeTick, closeTickMin);
    // Multiples of 0.05 aren't exact in binary, so the comparison allows a few units in the last
    // place.
    EXPECT_DOUBLE_EQ(tickToSeconds(3), 0.15);
    EXPECT_DOUBLE_EQ(tickToSeconds(7), 0.35);
}

TEST(SettingsPage, MediaKeyNoteOnlyWhenTheKeysAreWantedButHeldElsewhere)
{
    // One set of facts is changed step by step, so each check builds on the facts set before it.
    // The keys count as wanted from the start; only the last step switches them off.
    SettingsFacts f;
    EXPECT_FALSE(settingsShown(f).keysNoteVisible);
    f.keysBlocked = true;
    EXPECT_TRUE(settingsShown(f).keysNoteVisible);
    EXPECT_TRUE(settingsShown(f).keysNote.contains(QStringLiteral("Another program holds")));
    // With a holder known, the note names it; before this it could only speak of another program.
    f.keysHolder = QStringLiteral("GNOME's settings daemon");
    EXPECT_TRUE(settingsShown(f).keysNote.contains(QStringLiteral("held by GNOME's settings daemon")));
    // The block and its holder are still set here, so this shows that the user's switch outranks
    // both.
    f.mediaKeys = false;
    EXPECT_FALSE(settingsShown(f).keysNoteVisible) << "keys switched off: nothing to explain";
    EXPECT_TRUE(settingsShown(f).keysNote.isEmpty());
}

// Three facts decide the note, in this order: keys switched off gives none, keys held elsewhere
// gives the "Another program holds" text, and a missing grab gives the binding to copy. Retry is
// offered only for held keys, since trying again can't help where a binding has to be added by
// hand.
TEST(SettingsPage, WhereNoGrabSeesTheKeysTheNoteShowsTheBinding)
{
    struct Row {
        const char *name;
        bool keys, blocked, needBinding;
        bool visible, retry;
        const char *says; // empty: no note
    };
    // The first two rows have the same facts and look for different lines, so one note must carry
    // both binding forms. The third row sets both blocked and needBinding to fix which of them
    // wins.
    const Row rows[] = {
        {"Wayland without a settings daemon", true, false, true, true, false, "bindsym XF86AudioPlay exec velmora --media-key play-pause"},
        {"the same, Hyprland's form", true, false, true, true, false, "bind = , XF86AudioPlay, exec, velmora --media-key play-pause"},
        {"held by another program wins", true, true, true, true, true, "Another program holds"},
        {"keys switched off", false, false, true, false, false, ""},
        {"an X11 grab that works", true, false, false, false, false, ""},
    };
    for (const Row &r : rows) {
        SettingsFacts f;
        f.mediaKeys = r.keys;
        f.keysBlocked = r.blocked;
        f.keysNeedBinding = r.needBinding;
        const SettingsShown s = settingsShown(f);
        EXPECT_EQ(s.keysNoteVisible, r.visible) << r.name;
        EXPECT_EQ(s.keysRetryVisible, r.retry) << r.name;
        // An empty text is contained in every note, so a row that expects none has to check for
        // emptiness instead.
        if (*r.says)
            EXPECT_TRUE(s.keysNote.contains(QLatin1String(r.says))) << r.name << ": " << s.keysNote.toStdString();
        else
            EXPECT_TRUE(s.keysNote.isEmpty()) << r.name;
    }
}

// Stored apps come first and keep their order, chosen ones follow, repeats are dropped and the
// list is cut at six. Choosing something switches the right side to apps even when nothing could
// be added.
TEST(SettingsPage, AddingAppsKeepsOneOfEachAndAtMostSix)
{
    // Turns short names into launcher paths, so "a" becomes "/apps/a.desktop" and the rows stay
    // readable.
    const auto list = [](std::initializer_list<const char *> names) {
        QStringList l;
        for (const char *n : names)
            l << QStringLiteral("/apps/%1.desktop").arg(QLatin1String(n));
        return l;
    };
    struct Row { const char *name; QStringList stored, chosen, apps; QString side; };
    const Row rows[] = {
        {"the same app twice", list({"a"}), list({"a", "b", "b"}), list({"a", "b"}), QStringLiteral("apps")},
        {"3 + 5 keeps 6", list({"a", "b", "c"}), list({"d", "e", "f", "g", "h"}), list({"a", "b", "c", "d", "e", "f"}),
         QStringLiteral("apps")},
        {"a full list still switches to apps", list({"a", "b", "c", "d", "e", "f"}), list({"g"}),
         list({"a", "b", "c", "d", "e", "f"}), QStringLiteral("apps")},
        {"nothing chosen", list({"a"}), {}, list({"a"}), QStringLiteral("none")},
    };
    for (const Row &row : rows) {
        // The side starts at "none", so a result of "apps" can only come from the call, and an
        // unchanged "none" shows that an empty choice touches nothing.
        const AppsChange change = addApps(row.stored, row.chosen, QStringLiteral("none"));
        EXPECT_EQ(change.apps, row.apps) << row.name;
        EXPECT_EQ(change.rightSide, row.side) << row.name;
    }
}

TEST(SettingsPage, RemovingAppsAndTheLastOne)
{
    const QStringList two{QStringLiteral("/a.desktop"), QStringLiteral("/b.desktop")};
    // Index 2 is one past the end of a list of two, the nearest bad index.
    EXPECT_FALSE(removeApp(two, 2, QStringLiteral("apps")).has_value()) << "outside the list: nothing";
    EXPECT_FALSE(removeApp(two, -1, QStringLiteral("apps")).has_value());
    const auto first = removeApp(two, 0, QStringLiteral("apps"));
    // The result is read through the optional below, which is undefined when it is empty, so the
    // test has to stop here.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->apps, QStringList{QStringLiteral("/b.desktop")});
    // One app is left, so the right side still has something to show and stays as it was.
    EXPECT_EQ(first->rightSide, QStringLiteral("apps"));

    struct Row { QString side, after; };
    // Removing the last app turns "apps" into "stats", since an empty apps side would show
    // nothing. The other two sides don't depend on the list and stay.
    for (const Row &row : {Row{QStringLiteral("apps"), QStringLiteral("stats")}, Row{QStringLiteral("none"), QStringLiteral("none")},
                           Row{QStringLiteral("stats"), QStringLiteral("stats")}}) {
        const auto last = removeApp({QStringLiteral("/a.desktop")}, 0, row.side);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->apps.isEmpty());
        EXPECT_EQ(last->rightSide, row.after) << row.side.toStdString();
    }
}
