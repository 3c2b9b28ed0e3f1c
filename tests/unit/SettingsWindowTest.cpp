// The settings window under the offscreen platform with a fake login item and a fake account:
// refresh shows the stored values, each control stores its key and applies it, the apps list,
// the Spotify card's Connect and Paste, the login item's failure alert, and the openers' scroll.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "account/SpotifyAccount.h"
#include "base/MainThread.h"
#include "controller/Owners.h"
#include "controller/SettingsWindowController.h"
#include "core/Settings.h"
#include "support/MemorySecretStore.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"
#include "views/settings/SettingsBlocks.h"
#include "views/settings/SettingsWindow.h"

using namespace velmora;
using velmora::test::spinUntil;

namespace {

// A login item in memory that answers later on the main thread, like the real one.
class FakeLoginItem : public LoginItem {
public:
    // Points at the fixture's flag and doesn't own it. The test keeps its view of the login state
    // after this object has moved into the controller.
    bool *enabled;
    // When set, each change fails with this text; when empty, changes succeed.
    std::optional<QString> failure;
    explicit FakeLoginItem(bool *state) : enabled(state) {}
    void readEnabled(std::function<void(bool)> done) override
    {
        // The state is read now and handed over later, so the answer is the state at the time of
        // the question.
        runOnMain([done, on = *enabled] { done(on); });
    }
    void setEnabled(bool on, std::function<void(std::optional<QString>)> done) override
    {
        // A failed change leaves the flag alone, so the next read gives the old state. The failure
        // test relies on this to see the switch go back.
        if (!failure)
            *enabled = on;
        // The text is copied into the callback, so the answer doesn't need this object to be alive
        // still.
        runOnMain([done, f = failure] { done(f); });
    }
};

class SettingsWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The controller goes first, while the settings and flags its callbacks reach through the
        // fixture still exist. The window pointer mustn't be used after this.
        controller.reset();
    }

    // Called by each test and not from SetUp, so a test can fill the file or the settings before
    // the window is first built.
    void make(std::optional<QString> loginFailure = std::nullopt)
    {
        SettingsWindowController::Account account;
        // Client IDs go through the scratch settings, so tests can check what was stored and count
        // it as a change.
        account.clientID = [this] { return scratch.settings.value(Settings::spotifyClientID); };
        account.setClientID = [this](const QString &id) { scratch.settings.set(Settings::spotifyClientID, id); };
        account.user = [] { return QString(); };
        // Never connected, so every status text in these tests comes from the branches for a
        // missing connection.
        account.isConnected = [] { return false; };
        // Nothing is answered here. The callback is kept, and the sign-in stays under way until
        // the test calls it.
        account.connect = [this](std::function<void(std::optional<QString>)> done) {
            ++connects;
            pendingConnect = std::move(done);
        };
        account.disconnect = [] {};
        account.recheck = [this] { ++rechecks; };
        SettingsWindowController::Facts facts;
        // Reads the flag on each call, so a test can change it after the window is built. Nothing
        // announces the change, so a refresh has to follow.
        facts.keysBlocked = [this] { return keysBlocked; };
        auto login = std::make_unique<FakeLoginItem>(&loginOn);
        // Must be set before the next statement, which moves the login item into the controller.
        login->failure = loginFailure;
        controller = std::make_unique<SettingsWindowController>(scratch.settings, account, facts, std::move(login));
        // Connected last, so settings written before or during construction aren't counted. With
        // the controller as context, the connection ends when it is destroyed.
        QObject::connect(&scratch.settings, &Settings::changed, controller.get(), [this] { ++changes; });
        w = controller->window();
    }

    // Declared before the controller and so destroyed after it, which keeps the reference the
    // controller was given valid.
    test::ScratchSettings scratch;
    bool loginOn = false;
    bool keysBlocked = false;
    int changes = 0;
    int connects = 0;
    int rechecks = 0;
    // The way to end a sign-in: call it with a text for a failure.
    std::function<void(std::optional<QString>)> pendingConnect;
    std::unique_ptr<SettingsWindowController> controller;
    // Borrowed from the controller, which keeps the window for its whole life.
    SettingsWindow *w = nullptr;
};

} // namespace

TEST_F(SettingsWindowTest, RefreshShowsTheStoredValues)
{
    // A right side no control stores, as a hand-edited file may hold.
    QFile file(scratch.settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nrightSide=sideways\n");
    file.close();
    // The edit has to be read before the writes below start, so that the two don't race over the
    // file.
    ASSERT_TRUE(spinUntil([this] { return scratch.settings.value(Settings::rightSide) == QLatin1String("sideways"); }));
    // One character short of 32, which picks the status line that names the count.
    scratch.settings.set(Settings::spotifyClientID, QString(31, QLatin1Char('x')));
    scratch.settings.set(Settings::showInDock, false);
    scratch.settings.set(Settings::showInMenuBar, false);
    scratch.settings.set(Settings::hoverDuration, 0);
    scratch.settings.set(Settings::showPill, false);
    make();

    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmora Settings"));
    EXPECT_EQ(w->spotifyStatus->text(),
              QStringLiteral("Client ID has 31 characters; Spotify's are 32. Check what you copied, then click Connect Spotify."));
    EXPECT_EQ(w->clientField->text(), QString(31, QLatin1Char('x')));
    EXPECT_FALSE(w->note->isHidden());
    EXPECT_TRUE(w->note->text().startsWith(QStringLiteral("The app is hidden from the Dock and the menu bar.")));
    // The window shows the first item without correcting the file: "sideways" stays stored until
    // the user picks something.
    EXPECT_EQ(w->rightSidePopup->currentIndex(), 0) << "an unknown right side selects the first item";
    EXPECT_EQ(w->hoverSlider->value(), 0);
    EXPECT_EQ(w->hoverValue->text(), QStringLiteral("instant"));
    EXPECT_FALSE(w->pillSwitch->isChecked());
    EXPECT_TRUE(w->strictSwitch->isChecked()) << "absent keys show their defaults";
    EXPECT_TRUE(w->keysNote->isHidden());
    EXPECT_FALSE(w->spotifySteps->isHidden());

    scratch.settings.set(Settings::hoverDuration, 0.15);
    scratch.settings.set(Settings::showInDock, true);
    // This is no setting, so no change is announced and only the explicit refresh below makes the
    // window notice it.
    keysBlocked = true;
    // Taken after the writes above, so that whatever is added from here on comes from the refresh.
    const int stored = changes;
    controller->refresh();
    EXPECT_EQ(w->hoverSlider->value(), 3);
    EXPECT_EQ(w->hoverValue->text(), QStringLiteral("0.15s"));
    EXPECT_TRUE(w->note->isHidden()) << "either one on empties the note";
    EXPECT_FALSE(w->keysNote->isHidden()) << "held keys are explained";
    EXPECT_FALSE(w->keysAllow->isHidden());
    // Setting a slider or a switch from code can send the same signals as a user's hand. If those
    // reached the store, merely opening the window would write every value back.
    EXPECT_EQ(changes, stored) << "showing values stores nothing";
    EXPECT_DOUBLE_EQ(scratch.settings.value(Settings::hoverDuration), 0.15);
}

TEST_F(SettingsWindowTest, AnEditOfTheFileWhileTheWindowIsOpenShowsThere)
{
    make();
    controller->show(SettingsWindowController::Section::top);
    // Checks the starting state first, since the wait below would prove nothing if the switch were
    // already off.
    ASSERT_TRUE(w->pillSwitch->isChecked());
    ASSERT_EQ(w->hoverSlider->value(), 3);

    QFile file(scratch.settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nshowPill=false\nhoverDuration=0.5\nrightSide=apps\nfullScreenBehaviour=show\n");
    file.close();

    // No refresh is called here: the file's change has to travel through the settings to the open
    // window by itself.
    EXPECT_TRUE(spinUntil([&] { return !w->pillSwitch->isChecked(); })) << "the window still shows the old value";
    // 0.5 seconds at 0.05 a tick is tick 10. Once the pill switch has moved, the other controls
    // are expected to show the same edit without further waiting.
    EXPECT_EQ(w->hoverSlider->value(), 10);
    EXPECT_EQ(w->hoverValue->text(), QStringLiteral("0.50s"));
    EXPECT_EQ(w->rightSidePopup->currentIndex(), 1);
    EXPECT_EQ(w->fullScreenPopup->currentIndex(), 1);
}

TEST_F(SettingsWindowTest, EveryControlStoresItsKeyAndApplies)
{
    make();
    struct Row { SettingsSwitch *control; BoolKey key; };
    const Row rows[] = {
        {w->dockSwitch, Settings::showInDock},     {w->menuBarSwitch, Settings::showInMenuBar},
        {w->pillSwitch, Settings::showPill},       {w->glassSwitch, Settings::liquidGlass},
        {w->strictSwitch, Settings::strictHover},  {w->systemSwitch, Settings::systemNowPlaying},
        {w->keysSwitch, Settings::mediaKeys},      {w->chromeSwitch, Settings::youtubeChrome},
        {w->safariSwitch, Settings::youtubeSafari},
    };
    // No key has been stored, so each switch starts at its key's fallback and one click must store
    // the opposite: showPill goes from true to false, liquidGlass from false to true.
    for (const Row &row : rows) {
        const int before = changes;
        row.control->click();
        EXPECT_EQ(scratch.settings.value(row.key), !row.key.fallback) << row.key.name;
        EXPECT_EQ(row.control->isChecked(), !row.key.fallback) << row.key.name;
        // Exactly one announcement for each click. The refresh that follows a change must not
        // store the value a second time.
        EXPECT_EQ(changes, before + 1) << row.key.name;
    }

    // Tick 7 at 0.05 seconds a tick is 0.35.
    w->closeSlider->setValue(7); // a drag lands on a tick
    EXPECT_DOUBLE_EQ(scratch.settings.value(Settings::closeDuration), 0.35);
    EXPECT_EQ(w->closeValue->text(), QStringLiteral("0.35s"));
    w->hoverSlider->setValue(0);
    EXPECT_EQ(w->hoverValue->text(), QStringLiteral("instant"));

    // Calls the controller directly, so the pop-up can only have moved because the stored value
    // was shown again.
    controller->rightSideChanged(2);
    EXPECT_EQ(scratch.settings.value(Settings::rightSide), QStringLiteral("none"));
    EXPECT_EQ(w->rightSidePopup->currentIndex(), 2);
    // From "none" the toggle goes to "apps", the same rule the page's own tests fix.
    controller->toggleSide();
    EXPECT_EQ(scratch.settings.value(Settings::rightSide), QStringLiteral("apps"));

    ASSERT_EQ(w->fullScreenPopup->currentIndex(), 0) << "hide by default";
    // Show comes first because hide is the default: in this order both picks change the stored
    // value.
    for (const auto &[index, stored] : {std::pair{1, "show"}, std::pair{0, "hide"}}) {
        // Setting the index from code doesn't send activated, which Qt keeps for a user's pick, so
        // the next line sends it by hand.
        w->fullScreenPopup->setCurrentIndex(index);
        emit w->fullScreenPopup->activated(index); // what a pick in the pop-up sends
        EXPECT_EQ(scratch.settings.value(Settings::fullScreenBehaviour), QLatin1String(stored));
        EXPECT_EQ(w->fullScreenPopup->itemText(index), index ? QStringLiteral("Show") : QStringLiteral("Hide"));
    }
    // A card without an effect is opaque as well, so both a missing effect and an opacity of 1.0
    // pass.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(w->appsCard->graphicsEffect());
    EXPECT_TRUE(!fade || fade->opacity() == 1.0) << "the apps card is fully opaque while the apps show";
}

TEST_F(SettingsWindowTest, AppsListAddsRemovesAndFallsBackToStats)
{
    make();
    EXPECT_TRUE(w->removeButtons().isEmpty()) << "no apps: the hint row only";
    EXPECT_TRUE(w->sideToggle->isHidden());

    // The first path comes twice, to show that the controller applies the rule against repeats
    // before it stores the list.
    controller->appsChosen({QStringLiteral("/apps/a.desktop"), QStringLiteral("/apps/b.desktop"), QStringLiteral("/apps/a.desktop")});
    EXPECT_EQ(scratch.settings.value(Settings::apps), (QStringList{QStringLiteral("/apps/a.desktop"), QStringLiteral("/apps/b.desktop")}));
    EXPECT_EQ(scratch.settings.value(Settings::rightSide), QStringLiteral("apps"));
    EXPECT_EQ(w->removeButtons().size(), 2);
    EXPECT_FALSE(w->sideToggle->isHidden());
    EXPECT_EQ(w->sideToggle->text(), QStringLiteral("Show CPU · RAM · HD instead"));

    // The buttons are asked for again before each click, as the list changes with every removal.
    // Index 0 is a.desktop the first time and b.desktop the second.
    w->removeButtons().at(0)->click();
    EXPECT_EQ(scratch.settings.value(Settings::apps), QStringList{QStringLiteral("/apps/b.desktop")});
    w->removeButtons().at(0)->click();
    EXPECT_TRUE(scratch.settings.value(Settings::apps).isEmpty());
    EXPECT_EQ(scratch.settings.value(Settings::rightSide), QStringLiteral("stats")) << "removing the last app while apps show";
    // One announcement for each action, though adding and the last removal change both the list
    // and the right side. Those two keys have to be stored together.
    EXPECT_EQ(changes, 3);
}

TEST_F(SettingsWindowTest, ConnectWithAnEmptyFieldAsksForTheClientIDWithoutSigningIn)
{
    make();
    // The window was never shown, so the click also has to bring it up at the right card.
    w->connectButton->click();
    EXPECT_EQ(connects, 0) << "no sign-in, so no browser";
    EXPECT_EQ(w->spotifyStatus->text(), QStringLiteral("Paste the Client ID first (steps below)."));
    EXPECT_EQ(w->spotifyStatus->color(), SettingsColors::error());
    EXPECT_TRUE(w->isVisible()) << "the window opens at the Spotify card";
    // Above zero means it has scrolled down from the top, where the window would otherwise open.
    EXPECT_GT(w->scroll()->verticalScrollBar()->value(), 0);
}

TEST_F(SettingsWindowTest, ConnectSignsInAndShowsAFailureInTheErrorColour)
{
    make();
    // The spaces are there on purpose: the ID is trimmed on its way to the settings, so the
    // sign-in starts with a clean one.
    w->clientField->setText(QStringLiteral("  abc  "));
    w->connectButton->click();
    ASSERT_EQ(connects, 1);
    EXPECT_EQ(scratch.settings.value(Settings::spotifyClientID), QStringLiteral("abc")) << "stored trimmed";
    EXPECT_EQ(w->spotifyStatus->text(), QStringLiteral("Waiting for Spotify in your browser…"));
    // The button stays off until the callback is called, so a second click can't start another
    // sign-in.
    EXPECT_FALSE(w->connectButton->isEnabled());
    // During a sign-in the page gives no status, and refresh has to take that as "leave the line
    // alone".
    controller->refresh();
    EXPECT_EQ(w->spotifyStatus->text(), QStringLiteral("Waiting for Spotify in your browser…")) << "refresh leaves it while connecting";

    // Ends the sign-in with a failure, directly and without the event loop, so the window must
    // have reacted by the next line.
    pendingConnect(QStringLiteral("Spotify said no."));
    EXPECT_TRUE(w->connectButton->isEnabled());
    EXPECT_EQ(w->spotifyStatus->text(), QStringLiteral("Spotify said no."));
    EXPECT_EQ(w->spotifyStatus->color(), SettingsColors::error());
}

TEST_F(SettingsWindowTest, PasteTakesTheClipboardTrimmed)
{
    make();
    // The clipboard is shared by the whole process, so the test sets its content and doesn't
    // depend on what was there before.
    QGuiApplication::clipboard()->setText(QString());
    controller->pasteClientID();
    EXPECT_EQ(w->spotifyStatus->text(), QStringLiteral("Nothing to paste: copy the Client ID first."));
    EXPECT_EQ(w->spotifyStatus->color(), SettingsColors::error());

    const QString id(32, QLatin1Char('f'));
    QGuiApplication::clipboard()->setText(QStringLiteral("  ") + id + QStringLiteral("\n"));
    controller->pasteClientID();
    EXPECT_EQ(w->clientField->text(), id);
    // Pasting stores the ID at once, without waiting for Connect to be clicked.
    EXPECT_EQ(scratch.settings.value(Settings::spotifyClientID), id);
    EXPECT_EQ(w->spotifyStatus->text(), QStringLiteral("Client ID saved ✓ (32 characters). Now click Connect Spotify."));
    // The cursor ends up behind the last of the 32 characters.
    EXPECT_EQ(w->clientField->cursorPosition(), 32);
}

TEST_F(SettingsWindowTest, LoginSwitchShowsTheRealStateAfterAChange)
{
    make();
    w->loginSwitch->click();
    // The switch is disabled from the click until the login item has answered. Being enabled again
    // is the sign that the real state has been read and shown.
    ASSERT_TRUE(spinUntil([&] { return w->loginSwitch->isEnabled(); }));
    EXPECT_TRUE(loginOn);
    EXPECT_TRUE(w->loginSwitch->isChecked());
    // The state belongs to the system and not to the settings file, so no key may change.
    EXPECT_EQ(changes, 0) << "the login item is no preference";
}

TEST_F(SettingsWindowTest, LoginFailureShowsTheAlertAndTheSwitchReturns)
{
    make(QStringLiteral("/ro/autostart/velmora.desktop could not be written: Permission denied"));
    controller->show();
    w->loginSwitch->click();
    // The answer arrives only through the event loop, which hasn't run since the click, so this is
    // the switch's own flip and not yet the real state.
    EXPECT_TRUE(w->loginSwitch->isChecked()) << "the click flips it at once";
    QMessageBox *alert = nullptr;
    // The alert is looked up among the window's children, so it must have the window as its parent
    // to be found.
    ASSERT_TRUE(spinUntil([&] { return (alert = w->findChild<QMessageBox *>()) != nullptr; }));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Couldn't change Launch at Login"));
    EXPECT_EQ(alert->text(), QStringLiteral("Couldn't change Launch at Login"));
    // Only the end is compared: after the general words come a blank line and the reason exactly
    // as the login item gave it.
    EXPECT_TRUE(alert->informativeText().endsWith(QStringLiteral("\n\n/ro/autostart/velmora.desktop could not be written: Permission denied")));
    EXPECT_TRUE(alert->isModal());
    ASSERT_TRUE(spinUntil([&] { return w->loginSwitch->isEnabled(); }));
    // The fake left its flag alone when it failed, so reading the state again turns the switch
    // off.
    EXPECT_FALSE(w->loginSwitch->isChecked()) << "back to the real state";
    EXPECT_FALSE(loginOn);
    alert->close();
}

TEST_F(SettingsWindowTest, OpenersScrollToTheTopOrTheSpotifyCard)
{
    make();
    controller->show(SettingsWindowController::Section::spotify);
    ASSERT_TRUE(w->isVisible());
    // The condition is never true, so this simply runs the event loop until the time is up and
    // lets the layout and the scrolling settle.
    spinUntil([] { return false; }, 50);
    QScrollBar *bar = w->scroll()->verticalScrollBar();
    // The card's bottom edge in the coordinates of the scrolled content, the same ones the scroll
    // bar's value counts in. Value plus viewport height is then the lowest visible line.
    const int cardBottom = w->spotifyCard->mapTo(w->scroll()->widget(), QPoint(0, w->spotifyCard->height())).y();
    EXPECT_GE(bar->value() + w->scroll()->viewport()->height(), cardBottom + 40) << "the card's bottom plus 40 is in view";
    // The cursor waits in the client ID field, so the user can paste or type straight away.
    EXPECT_EQ(w->focusWidget(), w->clientField);

    // Without a section the window opens at the top, even though it was last scrolled down to the
    // card.
    controller->show();
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(bar->value(), 0);
    w->close();
    // The controller keeps the window after a close, so the show that follows brings the same one
    // back.
    EXPECT_FALSE(controller->isVisible()) << "closing only hides";
    controller->show();
    EXPECT_TRUE(controller->isVisible());
}

TEST_F(SettingsWindowTest, AFailedLikeOpensTheSpotifyCardWithItsMessage)
{
    // Doesn't call make: the tray of a full Owners builds its own controller and window here, and
    // the fixture lends only its scratch settings.
    ManualClock clock;
    SpotifyAccount account(scratch.settings, std::make_shared<test::MemorySecretStore>(), clock);
    Services given;
    given.account = &account;
    test::FakeServices fakes{scratch.settings, clock, given};
    // Declared last and so destroyed first, before the account, the clock and the services it was
    // built on.
    Owners app{scratch.settings, fakes.services, clock};
    // The message comes before any window exists, so the tray has to keep it and hand it over when
    // the settings open.
    app.tray.showSpotifyProblem(QStringLiteral("The Spotify link expired. Connect Spotify again in Settings."));
    app.tray.openSettings(QStringLiteral("spotify"));
    SettingsWindow *window = app.tray.settingsWindow()->window();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->spotifyStatus->text(), app.tray.spotifyError());
    EXPECT_EQ(window->spotifyStatus->color(), SettingsColors::error());

    app.tray.openSettings(); // the next opening shows the account's state again
    EXPECT_EQ(window->spotifyStatus->text(), QStringLiteral("Not connected. Paste the Client ID above, then click Connect Spotify."));
    // The first call may create the controller and the second only looks it up. The same pointer
    // from both means the later opening built no second one.
    EXPECT_EQ(app.tray.settingsWindow(), app.tray.settingsIfCreated()) << "one window for the life of the process";
}

TEST_F(SettingsWindowTest, TheSpotifyStatusIsPlainTextInTheLineAndItsTip)
{
    // A message can carry words from outside (Spotify's error text): never markup.
    make();
    // The samples cover an image that would be fetched, tags with an ampersand and a link, and
    // bare angle brackets that aren't markup at all.
    const QList<QString> messages = {
        QStringLiteral("Spotify said: <img src=\"http://example.com/x.png\">."),
        QStringLiteral("Spotify said: <b>bold</b> & <a href=\"http://x\">link</a>."),
        QStringLiteral("Spotify said: a < b > c."),
    };
    for (const QString &message : messages) {
        controller->showSpotifyError(message);
        // The label holds the message unchanged, so any escaping is done for the tip alone.
        EXPECT_EQ(w->spotifyStatus->text(), message);
        // What the tip shows, read the way QToolTip reads it.
        const QString tip = w->spotifyStatus->toolTip();
        QTextDocument shown;
        // Qt guesses whether a tip is markup, and the same guess is made here. Either way the
        // visible words must equal the message: a tip that kept "<b>bold</b>" as live markup would
        // show "bold" and fail.
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText(), message) << tip.toStdString();
    }
}

TEST_F(SettingsWindowTest, ShowingBringsAMinimisedWindowBackAndAsksTheKeyringAgain)
{
    make();
    controller->show();
    ASSERT_TRUE(w->isVisible());
    // Taken after the first show, which may ask the keyring as well, so only the second one is
    // counted.
    const int before = rechecks;
    w->showMinimized();
    // Makes sure the window really is minimised, or the check after the next show would pass for
    // nothing.
    ASSERT_TRUE(w->isMinimized());
    // A minimised window still counts as visible, so showing it isn't enough: the minimised state
    // has to be cleared too.
    controller->show(); // Velmora started again, the gear, the tray menu
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rechecks, before + 1) << "a keyring locked at start may be open now";
}
