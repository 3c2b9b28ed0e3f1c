// The settings window's controller: refresh in the window's order, the actions, the login item,
// the apps chooser and the Spotify card.
#include "controller/SettingsWindowController.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include "base/MainThread.h"
#include "base/Weak.h"
#include "core/SettingsPage.h"
#include "platform/ActivationPolicy.h"
#include "platform/BrowserApps.h"
#include "platform/DesktopEntry.h"
#include "views/MainMenu.h"
#include "views/ToolTipText.h"
#include "views/settings/AppChooser.h"
#include "views/settings/SettingsBlocks.h"
#include "views/settings/SettingsWindow.h"

namespace velmora {

namespace {
// Read once, while the window is being built. Without a menu at that moment the window gets an
// empty list, and a menu made later adds nothing to it.
QList<QAction *> menuShortcuts()
{
    const MainMenu *menu = MainMenu::instance();
    return menu ? menu->actions() : QList<QAction *>();
}
} // namespace

// Builds the window, wires its controls, then fills them. The signals are chosen so that refresh
// cannot store by accident: clicked, activated and textEdited fire for the user's actions, not for
// setChecked, setCurrentIndex or setText. The sliders are the exception and are blocked in
// refresh.
SettingsWindowController::SettingsWindowController(Settings &settings, Account account, Facts facts,
                                                   std::unique_ptr<LoginItem> loginItem, QObject *parent)
    : QObject(parent), account_(std::move(account)), facts_(std::move(facts)), settings_(settings),
      loginItem_(std::move(loginItem)),
      window_(new SettingsWindow(menuShortcuts(), canScriptBrowserTabs()))
{
    SettingsWindow *w = window_;
    // The key is captured by value, because the connection outlives this constructor and the
    // reference passed in.
    const auto storeOn = [this](SettingsSwitch *s, const BoolKey &key) {
        connect(s, &QAbstractButton::clicked, this, [this, key](bool on) { storeSwitch(key, on); });
    };
    storeOn(w->dockSwitch, Settings::showInDock);
    storeOn(w->menuBarSwitch, Settings::showInMenuBar);
    storeOn(w->pillSwitch, Settings::showPill);
    storeOn(w->glassSwitch, Settings::liquidGlass);
    storeOn(w->strictSwitch, Settings::strictHover);
    storeOn(w->chromeSwitch, Settings::youtubeChrome);
    storeOn(w->safariSwitch, Settings::youtubeSafari);
    storeOn(w->systemSwitch, Settings::systemNowPlaying);
    storeOn(w->keysSwitch, Settings::mediaKeys);
    // Not wired through storeOn: this state lives in the login item, not in the settings, and is
    // written through callbacks.
    connect(w->loginSwitch, &QAbstractButton::clicked, this, &SettingsWindowController::loginChanged);
    connect(w->rightSidePopup, &QComboBox::activated, this,
            [this](int index) { rightSideChanged(window_->rightSidePopup->itemData(index).toInt()); });
    connect(w->fullScreenPopup, &QComboBox::activated, this,
            [this](int index) { settings_.set(Settings::fullScreenBehaviour, fullScreenForIndex(index)); });
    // valueChanged also fires for setValue, which is why refresh needs a signal blocker around
    // both sliders.
    connect(w->hoverSlider, &QSlider::valueChanged, this, &SettingsWindowController::hoverChanged);
    connect(w->closeSlider, &QSlider::valueChanged, this, &SettingsWindowController::closeChanged);
    connect(w->sideToggle, &QPushButton::clicked, this, &SettingsWindowController::toggleSide);
    connect(w->addAppButton, &QPushButton::clicked, this, &SettingsWindowController::addApp);
    connect(w->keysAllow, &QPushButton::clicked, this, &SettingsWindowController::openAX);
    connect(w->clientField, &QLineEdit::textEdited, this, &SettingsWindowController::clientIDEdited);
    connect(w->pasteButton, &QPushButton::clicked, this, &SettingsWindowController::pasteClientID);
    connect(w->connectButton, &QPushButton::clicked, this, &SettingsWindowController::connectPressed);
    w->onRemoveApp = [this](int index) { removeApp(index); };
    // An edit of Velmora.ini while the window is open shows here (showing a value stores nothing).
    connect(&settings_, &Settings::changed, this, &SettingsWindowController::refresh);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) // centred when created
        w->move(screen->availableGeometry().center() - w->rect().center());
    loginItem_->readEnabled(weakly(this, [this](bool enabled) {
        loginEnabled_ = enabled;
        refresh();
    }));
    refresh();
}

// The window is given no parent, so it is deleted here. Its callbacks hold a bare pointer to this
// controller and must not outlive it.
SettingsWindowController::~SettingsWindowController() { delete window_; }

bool SettingsWindowController::isVisible() const { return window_->isVisible(); }

// The order matters: the keyring is asked before refresh, so the card shows its answer, and
// scrolling comes after the window is shown.
void SettingsWindowController::show(Section section)
{
    if (account_.recheck) // a keyring that was locked at start may be open now
        account_.recheck();
    refresh();
    loginItem_->readEnabled(weakly(this, [this](bool enabled) { // the file may have changed meanwhile
        if (enabled != loginEnabled_) {
            loginEnabled_ = enabled;
            refresh();
        }
    }));
    // Comes before bringForward, because a change of flags hides the window, and applyPolicy shows
    // it again only if it was visible before.
    applyPolicy();
    bringForward();
    if (section == Section::spotify) {
        const auto scroll = [this] { window_->scrollToShowBottom(window_->spotifyCard, 40); };
        scroll();
        QTimer::singleShot(0, this, scroll); // again once the pending layout is done (held by this)
        window_->clientField->setFocus();
        return;
    }
    // Leaves no control focused from an earlier visit. A client ID field that kept the focus would
    // also keep refresh from updating it.
    if (QWidget *focus = window_->focusWidget())
        focus->clearFocus();
    window_->scrollToTop();
    QTimer::singleShot(0, this, [this] { window_->scrollToTop(); });
}

// Qt::Tool stands for "no task bar entry" here. When the flag already matches the policy nothing
// is touched, so the window is not hidden and shown again without need.
void SettingsWindowController::applyPolicy()
{
    const bool tool = activationPolicy() == ActivationPolicy::accessory;
    if (window_->windowFlags().testFlag(Qt::Tool) == tool)
        return;
    // Read before the flags change, since afterwards the answer would be false.
    const bool visible = window_->isVisible();
    applyActivationPolicy(window_); // changing the flags hides the window: show it again
    if (visible)
        bringForward();
}

// One pass in three steps: collect the facts, let settingsShown decide what they mean for the
// window, copy the result into the controls. It also runs on each settings change, so it must
// store nothing itself. An empty callback counts as false or as an empty text.
void SettingsWindowController::refresh()
{
    SettingsFacts facts = SettingsFacts::fromSettings(settings_);
    facts.loginEnabled = loginEnabled_;
    facts.keysBlocked = facts_.keysBlocked && facts_.keysBlocked();
    facts.keysHolder = facts_.keysHolder ? facts_.keysHolder() : QString();
    facts.keysNeedBinding = facts_.keysNeedBinding && facts_.keysNeedBinding();
    facts.spotifyConnected = account_.isConnected && account_.isConnected();
    facts.spotifyUser = account_.user ? account_.user() : QString();
    facts.clientID = account_.clientID ? account_.clientID() : QString();
    facts.connecting = connecting;
    const SettingsShown s = settingsShown(facts);
    SettingsWindow *w = window_;

    w->loginSwitch->setChecked(s.login);
    w->dockSwitch->setChecked(s.dock);
    w->menuBarSwitch->setChecked(s.menuBar);
    w->pillSwitch->setChecked(s.pill);
    w->glassSwitch->setChecked(s.glass);
    w->strictSwitch->setChecked(s.strict);
    w->rightSidePopup->setCurrentIndex(s.rightSideIndex);
    w->fullScreenPopup->setCurrentIndex(s.fullScreenIndex);

    // The effect is made the first time the card has to fade and then kept. Going back to full
    // opacity sets it to 1 instead of removing it. The card owns the effect.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(w->appsCard->graphicsEffect());
    if (s.appsCardOpacity < 1 && !fade) {
        fade = new QGraphicsOpacityEffect(w->appsCard);
        w->appsCard->setGraphicsEffect(fade);
    }
    if (fade)
        fade->setOpacity(s.appsCardOpacity);
    w->sideToggle->setHidden(s.sideToggleHidden);
    w->sideToggle->setText(s.sideToggleTitle);
    w->setAppRows(s.appRows);

    {
        // Without the blockers setValue would call hoverChanged or closeChanged, which store the
        // tick's seconds over the saved duration and bring the window forward.
        const QSignalBlocker hover(w->hoverSlider), close(w->closeSlider); // showing a value stores nothing
        w->hoverSlider->setValue(s.hoverTick);
        w->closeSlider->setValue(s.closeTick);
    }
    w->hoverValue->setText(s.hoverText);
    w->closeValue->setText(s.closeText);

    w->chromeSwitch->setChecked(s.chrome);
    w->safariSwitch->setChecked(s.safari);
    w->systemSwitch->setChecked(s.system);
    w->keysSwitch->setChecked(s.keys);
    w->keysNote->setText(s.keysNote);
    w->keysNote->setVisible(s.keysNoteVisible);
    w->keysAllow->setVisible(s.keysRetryVisible);

    w->spotifySteps->setHidden(s.stepsHidden);
    w->clientSubtitle->setText(s.clientSubtitle);
    // While the user types, the field is left alone: each edit is stored trimmed, so writing it
    // back would swallow a space just typed at the end and move the cursor.
    if (!w->clientField->hasFocus())
        w->clientField->setText(facts.clientID);
    // No value means the line keeps its text and colour, so a message already there stays.
    if (s.status)
        setStatus(*s.status, false);
    if (s.connectTitle)
        w->connectButton->setText(*s.connectTitle);
    w->note->setText(s.note);
    w->note->setVisible(!s.note.isEmpty());
}

// Called after a value is stored. Visibility is tested inside the task, so a window closed by the
// time it runs is not opened again.
void SettingsWindowController::changed()
{
    refresh();
    runOnMain(weakly(this, [this] {
        if (window_->isVisible())
            bringForward();
    }));
}

void SettingsWindowController::bringForward()
{
    // A minimised window comes back first: a window manager neither raises nor focuses an icon.
    if (window_->windowState() & Qt::WindowMinimized)
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    // Shown first: raising and activating have no effect on a hidden window.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Stores first, because the refresh in changed() reads the value back from the settings.
void SettingsWindowController::storeSwitch(const BoolKey &key, bool on)
{
    settings_.set(key, on);
    changed();
}

void SettingsWindowController::setStatus(const QString &text, bool error)
{
    window_->spotifyStatus->setText(text);
    window_->spotifyStatus->setColor(error ? SettingsColors::error() : SettingsColors::secondary());
    // The line is cut at the end when long; the tip shows it whole, as plain text (a message can
    // carry words from outside, such as Spotify's error text).
    window_->spotifyStatus->setToolTip(plainToolTip(text));
}

// The click has already flipped the switch, so its state is the wish, not the fact. The write's
// callback starts a fresh reading, and that reading enables the switch again, after success and
// failure alike.
void SettingsWindowController::loginChanged()
{
    const bool wanted = window_->loginSwitch->isChecked();
    window_->loginSwitch->setEnabled(false); // until the entry is written or removed
    loginItem_->setEnabled(wanted, weakly(this, [this](std::optional<QString> error) {
        if (error) {
            const QString title = QStringLiteral("Couldn't change Launch at Login");
            auto *alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, window_);
            alert->setInformativeText(QStringLiteral("Check that your autostart folder (~/.config/autostart) can be "
                                                     "written and try again.\n\n") + *error);
            alert->setWindowModality(Qt::WindowModal);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, so the reading below goes on while the alert is still up.
            alert->open();
        }
        // Whatever happened, the switch shows what is really there.
        loginItem_->readEnabled(weakly(this, [this](bool enabled) {
            loginEnabled_ = enabled;
            window_->loginSwitch->setEnabled(true);
            refresh();
        }));
    }));
}

// The tag is the chosen item's data, not its position in the popup.
void SettingsWindowController::rightSideChanged(int tag)
{
    settings_.set(Settings::rightSide, rightSideForTag(tag));
    changed();
}

// The refresh that follows writes the tick back with signals blocked, so this does not call itself
// again.
void SettingsWindowController::hoverChanged(int tick)
{
    settings_.set(Settings::hoverDuration, tickToSeconds(tick));
    changed();
}

void SettingsWindowController::closeChanged(int tick)
{
    settings_.set(Settings::closeDuration, tickToSeconds(tick));
    changed();
}

void SettingsWindowController::toggleSide()
{
    settings_.set(Settings::rightSide, toggledRightSide(settings_.value(Settings::rightSide)));
    changed();
}

// One chooser at a time: chooser_ turns null by itself when the dialog is deleted, and until then
// a second press only raises the one that exists.
void SettingsWindowController::addApp()
{
    if (chooser_) {
        chooser_->raise();
        return;
    }
    chooser_ = new AppChooser(window_);
    chooser_->onChosen = [this](const QStringList &paths) { appsChosen(paths); };
    // Tied to the dialog rather than to this controller: the callback uses the dialog without
    // testing the pointer, and the list may arrive after it is gone.
    DesktopEntry::listInstalled(weakly(chooser_.data(), [chooser = chooser_](const QList<DesktopEntry::Installed> &apps) {
        chooser->setApplications(apps);
    }));
    chooser_->open();
}

// The current right side goes in with the list because adding apps can change both, and both are
// stored by one call.
void SettingsWindowController::appsChosen(const QStringList &paths)
{
    const AppsChange change = addApps(settings_.value(Settings::apps), paths, settings_.value(Settings::rightSide));
    settings_.setLauncher(change.apps, change.rightSide);
    changed();
}

void SettingsWindowController::removeApp(int index)
{
    const QString side = settings_.value(Settings::rightSide);
    // The qualified name is needed: inside the class, plain removeApp finds this method and not
    // the free function.
    const auto change = velmora::removeApp(settings_.value(Settings::apps), index, side);
    // No result means nothing to remove, so nothing is stored and the window is not brought
    // forward.
    if (!change)
        return;
    settings_.setLauncher(change->apps, change->rightSide);
    changed();
}

void SettingsWindowController::openAX()
{
    // Linux needs no permission for the keys: "Try again" asks for them once more.
    if (onRetryKeys)
        onRetryKeys();
    // A retry changes no setting, so no change signal would update the note. This asks keysBlocked
    // again.
    refresh();
}

void SettingsWindowController::clientIDEdited(const QString &text)
{
    if (account_.setClientID)
        account_.setClientID(text);
}

void SettingsWindowController::pasteClientID()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    // The text is already trimmed, so a clipboard holding only spaces counts as empty and the
    // stored ID stays.
    if (text.isEmpty()) {
        showSpotifyError(QString::fromUtf8(SettingsTexts::nothingToPaste));
        return;
    }
    QLineEdit *field = window_->clientField;
    field->clearFocus(); // ends any editing, so refresh may set the field
    field->setText(text);
    // setText does not emit textEdited, so clientIDEdited is not called and the ID has to be
    // stored here.
    if (account_.setClientID)
        account_.setClientID(text);
    refresh();
    field->setFocus();
    field->end(false);
}

// One button for both directions: when connected it disconnects and stops there, otherwise it
// stores the ID, checks it and starts a sign-in.
void SettingsWindowController::connectPressed()
{
    if (account_.isConnected && account_.isConnected()) {
        if (account_.disconnect)
            account_.disconnect();
        refresh();
        return;
    }
    if (account_.setClientID)
        account_.setClientID(window_->clientField->text());
    // Asks the account, not the field: a field holding only spaces is stored trimmed, comes back
    // empty and ends in the message.
    if (!account_.clientID || account_.clientID().isEmpty()) {
        showSpotifyError(QString::fromUtf8(SettingsTexts::pasteFirst));
        return;
    }
    if (!account_.connect)
        return;
    // Set before connect is called: if the completion ran inside that call, setting these
    // afterwards would leave the button disabled for good.
    connecting = true;
    setStatus(QString::fromUtf8(SettingsTexts::waiting), false);
    window_->connectButton->setEnabled(false);
    account_.connect(weakly(this, [this](std::optional<QString> message) {
        // Cleared before refresh, which reads it. The error comes after refresh, which could
        // otherwise write its own status over it.
        connecting = false;
        window_->connectButton->setEnabled(true);
        refresh();
        if (message)
            showSpotifyError(*message);
        bringForward();
    }));
}

// show refreshes and may set an ordinary status, so the message is written last.
void SettingsWindowController::showSpotifyError(const QString &message)
{
    show(Section::spotify);
    setStatus(message, true);
}

} // namespace velmora
