// The open panel as a screen reader reads it through Qt's accessibility interfaces: every shown
// control has a name and a role, the names follow the state and the track, the texts are readable,
// the seek bar is a settable slider in seconds, the statistics bars carry their values, the stack's
// rows and the player tabs name their players, and the pill is one object naming what plays. The
// settings window's controls are named by their rows.
#include <QAccessible>
#include <QAccessibleWidget>
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "base/Clock.h"
#include "views/CollapsedView.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"
#include "views/settings/SettingsWindow.h"

using namespace velmora;

namespace {

// The fixed numbers feed expectations below: 20 s of 200 s gives "0:20" elapsed, "-3:00" remaining
// and a slider at 20 of 200. The name also goes into the id, so tracks with different names have
// different ids.
Track track(const QString &name, const QString &artist, bool playing = true)
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:") + name;
    t.name = name;
    t.artist = artist;
    t.album = QStringLiteral("Album");
    t.duration = 200;
    t.position = 20;
    t.isPlaying = playing;
    return t;
}

// QAccessible keeps and owns the interface, so callers never delete it.
QAccessibleInterface *of(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

// Every interface under `root`, depth first.
QList<QAccessibleInterface *> tree(QAccessibleInterface *root)
{
    // The root itself comes first and null children are skipped. Invisible objects are included,
    // so a caller that wants only what a user sees has to check state().invisible.
    QList<QAccessibleInterface *> all{root};
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *child = root->child(i))
            all += tree(child);
    return all;
}

// Asks anew on each call, so it gives the name as it is now.
QString name(QWidget *w) { return of(w)->text(QAccessible::Name); }

// The open panel: the player (with a track, two players in the strip, statistics) and the pill
// in the panel window.
class Accessibility : public ::testing::Test {
protected:
    // Builds the widgets from the inside out: the player and the pill, the root that holds both,
    // then the panel window. The panel is shown before the track and the statistics arrive, so the
    // tests read widgets that were filled while on screen.
    void SetUp() override
    {
        player = new PlayerView(nullptr, clock);
        pill = new CollapsedView(nullptr, clock);
        root = new RootView(player, pill);
        root->fullSize = QSizeF(480, 144);
        root->pillSize = QSizeF(236, 32);
        panel = std::make_unique<NotchPanel>(root, display);
        panel->resize(480, 144);
        player->setTopInset(32);
        panel->show();
        player->show(track(QStringLiteral("Song"), QStringLiteral("Artist")), QImage());
        pill->setNowPlaying(player->currentTrack());
        // The last argument is the id of the selected player, here the first entry. The booleans
        // say which player is playing, and the tab names repeat that as "playing" or "paused".
        player->strip->update({{QStringLiteral("spotify"), QImage(), QStringLiteral("Spotify"), true},
                               {QStringLiteral("system:mpv"), QImage(), QStringLiteral("mpv"), false}},
                              QStringLiteral("spotify"));
        // The disk numbers agree with each other: 405 of 500 GB is 81 percent.
        SystemSnapshot stats;
        stats.cpuPercent = 37;
        stats.ramPercent = 52;
        stats.diskPercent = 81;
        stats.diskUsedGB = 405;
        stats.diskTotalGB = 500;
        player->show(stats);
    }

    // The names of the push buttons a user can see in the panel.
    QStringList shownButtonNames() const
    {
        // Sorted, so the comparison does not depend on the order of the tree. Duplicates stay in
        // the list, so a button that appears twice fails the test too.
        QStringList names;
        for (QAccessibleInterface *i : tree(of(panel.get())))
            if (i->role() == QAccessible::Button && !i->state().invisible)
                names << i->text(QAccessible::Name);
        names.sort();
        return names;
    }

    // Members are destroyed in reverse order, so the panel goes first, while the display and the
    // clock it was built with still exist.
    ManualClock clock;
    test::FakeDisplay display;
    PlayerView *player;
    CollapsedView *pill;
    RootView *root;
    std::unique_ptr<NotchPanel> panel;
};

} // namespace

// Checks from the outside in: the exact set of visible buttons, then a rule for every visible
// object, then the role and name of each known widget.
TEST_F(Accessibility, EveryObjectInTheOpenPanelHasARoleAndTheControlsTheirNames)
{
    // The names depend on the state from SetUp: "Pause" because the track plays, and "Save to
    // Liked Songs" because nothing has marked it as liked. The player tabs are missing here
    // because their role is PageTab, not Button.
    EXPECT_EQ(shownButtonNames(), (QStringList{"All media", "Hide the song around the notch", "Next", "Pause",
                                               "Previous", "Save to Liked Songs", "Settings"}));
    // No unnamed filler: every shown object has a role of its own or a name.
    for (QAccessibleInterface *i : tree(of(panel.get()))) {
        if (i->state().invisible)
            continue;
        // Client is the role Qt gives a plain widget, which tells a reader nothing. Such an object
        // passes only if it has a name.
        EXPECT_TRUE(i->role() != QAccessible::Client || !i->text(QAccessible::Name).isEmpty())
            << qPrintable(i->object()->metaObject()->className()) << " at " << qPrintable(QVariant(i->rect()).toString());
        if (i->role() == QAccessible::Button || i->role() == QAccessible::PageTab) {
            EXPECT_FALSE(i->text(QAccessible::Name).isEmpty()) << "a control without a name";
        }
    }

    // Each row pairs a widget with the role and name a reader should get. The remaining time is
    // 200 - 20 = 180 s, shown as "-3:00". The tabs are fetched with value(), which gives null for
    // a missing index instead of failing on the spot.
    struct Row {
        const char *what;
        QWidget *widget;
        QAccessible::Role role;
        QString name;
    } rows[] = {
        {"panel", panel.get(), QAccessible::Window, "Velmora panel"},
        {"title", player->title, QAccessible::StaticText, "Song"},
        {"artist and album", player->subtitle, QAccessible::StaticText, "Artist · Album"},
        {"elapsed", player->elapsed, QAccessible::StaticText, "0:20"},
        {"remaining", player->remaining, QAccessible::StaticText, "-3:00"},
        {"seek bar", player->bar, QAccessible::Slider, "Position"},
        {"artwork", player->artwork, QAccessible::Graphic, "Artwork"},
        {"cpu", player->cpuRow, QAccessible::ProgressBar, "CPU"},
        {"memory", player->ramRow, QAccessible::ProgressBar, "Memory"},
        {"disk", player->diskRow, QAccessible::ProgressBar, "Disk"},
        {"player tabs", player->strip->scroll->tabs, QAccessible::PageTabList, "Players"},
        {"first tab", player->strip->appButtons.value(0), QAccessible::PageTab, "Spotify, playing"},
        {"second tab", player->strip->appButtons.value(1), QAccessible::PageTab, "mpv, paused"},
        {"pill", pill, QAccessible::StaticText, "Playing: Song, Artist"},
    };
    for (const Row &r : rows) {
        // Stops here with the row's label when a widget is missing, before of() and name() would
        // use the null pointer.
        ASSERT_TRUE(r.widget) << r.what;
        EXPECT_EQ(of(r.widget)->role(), r.role) << r.what;
        EXPECT_EQ(name(r.widget), r.name) << r.what;
    }
    // The names of the two time labels are the times themselves, so only the description tells
    // them apart.
    EXPECT_EQ(of(player->elapsed)->text(QAccessible::Description), QStringLiteral("Elapsed"));
    EXPECT_EQ(of(player->remaining)->text(QAccessible::Description), QStringLiteral("Remaining"));
    EXPECT_TRUE(of(player->strip->appButtons[0])->state().selected);
    EXPECT_FALSE(of(player->strip->appButtons[1])->state().selected);
    EXPECT_EQ(of(pill)->childCount(), 0) << "the pill is read as one object";
}

// A long title is drawn scrolling, but the text interface has to return all of it, not the part
// that fits.
TEST_F(Accessibility, TextsAreReadableWholeHoweverTheyAreDrawn)
{
    const QString longTitle = QStringLiteral("A title far too long to fit the panel's title line, so it scrolls");
    player->show(track(longTitle, QStringLiteral("Artist")), QImage());
    for (QWidget *w : {static_cast<QWidget *>(player->title), static_cast<QWidget *>(player->subtitle)}) {
        QAccessibleTextInterface *text = of(w)->textInterface();
        ASSERT_TRUE(text) << qPrintable(name(w));
        // The end offset is exclusive, so the character count as the end asks for the whole text.
        EXPECT_EQ(text->text(0, text->characterCount()), name(w));
    }
    // An end of -1 means up to the end of the text.
    EXPECT_EQ(of(player->title)->textInterface()->text(0, -1), longTitle);
    // "A" is at 0 and the space at 1, so "title" fills 2 to 6 and the range ends at 7.
    EXPECT_EQ(of(player->title)->textInterface()->text(2, 7), QStringLiteral("title"));
    EXPECT_EQ(of(player->subtitle)->textInterface()->text(0, 6), QStringLiteral("Artist"));
}

// Goes through the toggles first, then a new track, no track at all and finally a message in place
// of the track. The steps build on each other, since the widgets are not reset in between.
TEST_F(Accessibility, NamesFollowThePlayStateAndTheTrack)
{
    // The button names the action a press would take, not the present state: a paused player
    // offers "Play".
    player->setPlaying(false);
    EXPECT_EQ(name(player->playButton), QStringLiteral("Play"));
    player->setPlaying(true);
    EXPECT_EQ(name(player->playButton), QStringLiteral("Pause"));
    player->setLiked(true);
    EXPECT_EQ(name(player->likeButton), QStringLiteral("Remove from Liked Songs"));
    player->setLiked(false);
    EXPECT_EQ(name(player->likeButton), QStringLiteral("Save to Liked Songs"));
    player->setPillShown(false);
    EXPECT_EQ(name(player->pillButton), QStringLiteral("Show the song around the notch"));

    // Interfaces asked before the change answer with the new track's names.
    QAccessibleInterface *title = of(player->title), *subtitle = of(player->subtitle), *pillText = of(pill);
    // Paused, so the pill's text has to change its first word as well as the song, and the play
    // button has to return to "Play".
    const Track next = track(QStringLiteral("Another"), QStringLiteral("Band"), false);
    player->show(next, QImage());
    pill->setNowPlaying(next);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Another"));
    EXPECT_EQ(subtitle->text(QAccessible::Name), QStringLiteral("Band · Album"));
    EXPECT_EQ(pillText->text(QAccessible::Name), QStringLiteral("Paused: Another, Band"));
    EXPECT_EQ(name(player->playButton), QStringLiteral("Play"));
    // Without a track the pill still needs a text, or a reader would meet an unnamed object.
    pill->setNowPlaying(std::nullopt);
    EXPECT_EQ(pillText->text(QAccessible::Name), QStringLiteral("Nothing playing"));

    // The message uses the same title widget, so the interface fetched earlier has to report it
    // too.
    player->showMessage(QStringLiteral("Spotify is not running"), QStringLiteral("Open it to play"), QStringLiteral("Open Spotify"));
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Spotify is not running"));
    EXPECT_EQ(name(player->openButton), QStringLiteral("Open Spotify"));
    EXPECT_EQ(of(player->openButton)->role(), QAccessible::Button);
}

// Covers both directions: the value follows the playback, and setting it calls onSeek with
// seconds.
TEST_F(Accessibility, TheSeekBarIsASliderInSecondsThatSeeksWhenSet)
{
    // Collects every seek in order, so an extra or a missing call shows up as well as a wrong
    // value.
    std::vector<double> seeks;
    player->onSeek = [&](double seconds) { seeks.push_back(seconds); };
    QAccessibleValueInterface *value = of(player->bar)->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 20);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 200);
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 1);
    EXPECT_FALSE(of(player->bar)->state().readOnly);

    player->updatePosition(80);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 80) << "the slider follows the playback";

    // The rows run in order on one slider and `seeks` grows with them, so they cannot be reordered
    // or run alone. 900 is held to the duration of 200 and -4 to 0. "soon" converts to no number
    // and must add no entry: read as 0, it would leave the slider at 0 as before, and only a
    // fourth seek would show the mistake.
    struct Row {
        const char *what;
        QVariant set;
        std::vector<double> seeks; // all seeks reported so far
        double shown;
    } rows[] = {
        {"a position", 150.0, {150}, 150},
        {"past the end: the end", 900.0, {150, 200}, 200},
        {"before the start: the start", -4.0, {150, 200, 0}, 0},
        {"not a number: nothing", QStringLiteral("soon"), {150, 200, 0}, 0},
    };
    for (const Row &r : rows) {
        value->setCurrentValue(r.set);
        EXPECT_EQ(seeks, r.seeks) << r.what;
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), r.shown) << r.what;
    }

    // With the track gone the range shrinks to 0. The count stays at the three seeks from the
    // table, so setting 30 reported nothing.
    player->showMessage(QStringLiteral("Nothing playing"), QString(), std::nullopt);
    value->setCurrentValue(30.0);
    EXPECT_EQ(seeks.size(), 3u) << "without a track the slider seeks nothing";
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 0);
}

// The value comes in two forms, a number from 0 to 100 and a text with the percent sign, and both
// are checked for each bar.
TEST_F(Accessibility, StatisticsBarsCarryTheirValues)
{
    // Only the disk row has a description, made from the used and total sizes: 405 of 500 gives
    // "(405/500G)".
    struct Row {
        StatRow *row;
        double value;
        const char *text, *description;
    } rows[] = {{player->cpuRow, 37, "37%", ""}, {player->ramRow, 52, "52%", ""}, {player->diskRow, 81, "81%", "(405/500G)"}};
    for (const Row &r : rows) {
        QAccessibleInterface *i = of(r.row);
        // Not every widget offers a value interface, so this is checked before it is used.
        ASSERT_TRUE(i->valueInterface());
        EXPECT_DOUBLE_EQ(i->valueInterface()->currentValue().toDouble(), r.value) << r.text;
        EXPECT_DOUBLE_EQ(i->valueInterface()->maximumValue().toDouble(), 100);
        EXPECT_EQ(i->text(QAccessible::Value), QString::fromUtf8(r.text));
        EXPECT_EQ(i->text(QAccessible::Description), QString::fromUtf8(r.description));
        EXPECT_TRUE(i->state().readOnly);
        i->valueInterface()->setCurrentValue(5.0); // a reading, not a control
        EXPECT_DOUBLE_EQ(i->valueInterface()->currentValue().toDouble(), r.value);
    }
}

// Reads two rows in the stack mode, then presses the second through its accessibility action.
TEST_F(Accessibility, StackRowsNameTheirTrackAndPlayerAndOpenItWhenPressed)
{
    std::vector<QString> opened;
    player->stack->onOpen = [&](const Track &t) { opened.push_back(t.name); };
    // The second track has no artist and is paused, which covers the shorter form of the name:
    // "Tune, Spotify, paused" has no empty part where the artist would stand.
    player->stack->update({track(QStringLiteral("Song"), QStringLiteral("Artist")), track(QStringLiteral("Tune"), QString(), false)}, {});
    player->setMode(PanelMode::stack);
    // The loop and the press below index into rows, so a wrong count has to end the test here.
    ASSERT_EQ(player->stack->rows.size(), 2);
    struct Row {
        int index;
        const char *name, *playButton;
    } rows[] = {{0, "Song, Artist · Spotify, playing", "Pause"}, {1, "Tune, Spotify, paused", "Play"}};
    for (const Row &r : rows) {
        MediaStackRow *row = player->stack->rows[r.index];
        EXPECT_EQ(of(row)->role(), QAccessible::ListItem) << r.name;
        EXPECT_EQ(name(row), QString::fromUtf8(r.name));
        EXPECT_EQ(name(row->play), QString::fromUtf8(r.playButton)) << r.name;
        EXPECT_EQ(name(row->next), QStringLiteral("Next"));
    }
    EXPECT_EQ(of(player->stack)->role(), QAccessible::List);
    // Presses the row itself, not its play button, so onOpen must report "Tune" exactly once.
    of(player->stack->rows[1])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("Tune")});
}

// The press only reports the chosen id through onSelectPlayer. The test then plays the owner's
// part and passes the new selection to the strip itself.
TEST_F(Accessibility, APlayerTabIsPressedThroughItsAction)
{
    std::vector<QString> chosen;
    player->onSelectPlayer = [&](const QString &id) { chosen.push_back(id); };
    // This interface is used again after the strip's update below, so an update with unchanged
    // entries has to keep the same button.
    QAccessibleInterface *tab = of(player->strip->appButtons[1]);
    ASSERT_TRUE(tab->actionInterface());
    // Press is the one action offered; a second one would fail the comparison.
    EXPECT_EQ(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("system:mpv")});

    // The same entries with another selected id, so nothing but the selection changes.
    player->strip->update(player->strip->entries(), QStringLiteral("system:mpv"));
    EXPECT_FALSE(of(player->strip->appButtons[0])->state().selected);
    EXPECT_TRUE(tab->state().selected) << "the selection moves with the shown player";
}

// Covers both sources of a name: the desktop entry when it can be read, otherwise the file name
// without its ending, so firefox-esr.desktop gives "firefox-esr".
TEST_F(Accessibility, LauncherButtonsAreNamedByTheirApplications)
{
    player->apps->paths = {QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop"),
                           QStringLiteral("/usr/share/applications/firefox-esr.desktop")};
    // Stands in for reading the files, which need not exist. It calls `done` before it returns, so
    // the names are there as soon as rebuild() ends, with no wait.
    player->apps->loadApp = [](const QString &path, std::function<void(const DesktopEntry::Info &)> done) {
        DesktopEntry::Info info;
        if (path.contains(QLatin1String("TextEditor")))
            info.name = QStringLiteral("Text Editor"); // the other entry could not be read
        done(info);
    };
    player->setRightSide(QStringLiteral("apps"));
    // Comes after the paths and the loader are set, since the buttons are made from both.
    player->apps->rebuild();
    ASSERT_EQ(player->apps->buttons.size(), 2);
    EXPECT_EQ(name(player->apps->buttons[0]), QStringLiteral("Text Editor"));
    EXPECT_EQ(name(player->apps->buttons[1]), QStringLiteral("firefox-esr"));
    EXPECT_EQ(of(player->apps)->role(), QAccessible::Grouping);
    EXPECT_EQ(name(player->apps), QStringLiteral("Applications"));
}

// Looks for unnamed controls over the whole window first, then for certain names among those
// found. The second step also catches a control that is not shown or has the wrong role, which the
// first would pass over.
TEST(SettingsAccessibility, EveryShownControlIsNamed)
{
    SettingsWindow window;
    // The file does not exist, so the row is known by its file name and its button has to read
    // "Remove org.example.Player".
    window.setAppRows({QStringLiteral("/nowhere/org.example.Player.desktop")});
    window.resize(560, 900);
    window.show();
    // Once hidden it counts as invisible, and the loop below skips it.
    window.sideToggle->hide(); // its title comes from the controller's refresh
    // Only roles a user can operate; plain labels and containers may go without a name here.
    const QList<QAccessible::Role> controls{QAccessible::Button, QAccessible::CheckBox, QAccessible::Slider,
                                            QAccessible::ComboBox, QAccessible::EditableText};
    QStringList named;
    for (QAccessibleInterface *i : tree(of(&window))) {
        if (i->state().invisible || !controls.contains(i->role()))
            continue;
        const QString n = i->text(QAccessible::Name);
        EXPECT_FALSE(n.isEmpty()) << "role " << i->role() << " at " << qPrintable(QVariant(i->rect()).toString());
        named << n;
    }
    // A subset check: other named controls may exist, and a failure prints all the names that were
    // found.
    for (const char *n : {"Launch at Login", "Show song around the notch", "Minimum hover duration",
                          "Spotify Client ID", "Paste", "Connect Spotify", "Remove org.example.Player"})
        EXPECT_TRUE(named.contains(QString::fromUtf8(n))) << n << " among " << qPrintable(named.join(QStringLiteral(" | ")));
    EXPECT_EQ(of(window.loginSwitch)->role(), QAccessible::CheckBox);
    // A combo box is named by its value; its row's title labels it.
    const auto labels = of(window.rightSidePopup)->relations(QAccessible::Label);
    // Exactly one label is expected, and the next line reads the first entry, so an empty list has
    // to stop the test here.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), QStringLiteral("Right side of the panel"));
}
