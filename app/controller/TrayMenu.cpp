// TrayMenu: the status item and its menu actions, the dock preference, and the settings window
// with its openers and what its Spotify card needs of the account.
#include "controller/TrayMenu.h"

#include <QPointer>

#include "account/SpotifyAccount.h"
#include "controller/Playback.h"
#include "core/Settings.h"
#include "platform/ActivationPolicy.h"
#include "platform/MediaKeyTap.h"
#include "views/StatusItem.h"

namespace velmora {

// Keeps the status item, the dock presence and the settings window in step with the settings.
// start() subscribes to changes, and applySettings() then creates or drops the status item as they
// ask. Menu choices travel the other way, through the callbacks set in buildStatusItem(), to a
// signal, the settings, the player or openSettings(). pinned_ and spotifyError_ are kept apart
// from the widgets that show them, so that a menu or card opened later can still be given the
// latest value.
TrayMenu::TrayMenu(Settings &settings, Playback &playback, SpotifyAccount &account, QObject *parent)
    : QObject(parent), settings_(settings), playback_(playback), account_(account)
{
}

// Defined here because unique_ptr needs the complete StatusItem to delete it, and the header only
// forward-declares that type.
TrayMenu::~TrayMenu() = default;

void TrayMenu::start()
{
    connect(&settings_, &Settings::changed, this, &TrayMenu::applySettings);
    // The signal reports later changes only, so the values already stored need this first pass.
    applySettings();
}

void TrayMenu::applySettings()
{
    setActivationPolicy(settings_.value(Settings::showInDock) ? ActivationPolicy::regular : ActivationPolicy::accessory);
    if (settingsWindow_)
        settingsWindow_->applyPolicy();
    if (settings_.value(Settings::showInMenuBar))
        buildStatusItem();
    else
        statusItem_.reset();
    // Set on every pass, not just when the item is built: showPill can change while the same item
    // stays in place.
    if (statusItem_)
        statusItem_->pillItem()->setChecked(settings_.value(Settings::showPill));
}

void TrayMenu::buildStatusItem()
{
    // Every settings change leads here, so an item that already stands is kept with its callbacks.
    if (statusItem_)
        return;
    statusItem_ = std::make_unique<StatusItem>();
    // The pointer turns null when this object is destroyed, so a callback that runs later does
    // nothing.
    const QPointer<TrayMenu> self(this);
    statusItem_->onTogglePin = [self] { if (self) emit self->pinToggled(); };
    statusItem_->onTogglePill = [self] {
        if (self) // applied at once: every owner follows the setting
            self->settings_.set(Settings::showPill, !self->settings_.value(Settings::showPill));
    };
    statusItem_->onOpenSpotify = [self] { if (self) self->playback_.openSpotify(); };
    statusItem_->onOpenSettings = [self] { if (self) self->openSettings(); };
    // The pin may have changed while no item existed; pinned_ has remembered it for the new one.
    statusItem_->pinItem()->setChecked(pinned_);
}

void TrayMenu::showPinned(bool pinned)
{
    pinned_ = pinned;
    if (statusItem_)
        statusItem_->pinItem()->setChecked(pinned);
}

SettingsWindowController *TrayMenu::settingsWindow()
{
    if (settingsWindow_)
        return settingsWindow_;
    // The facts are functions, not values, so each call reads the player's state at that moment.
    SettingsWindowController::Facts facts;
    facts.keysBlocked = [playback = QPointer(&playback_)] { return playback && playback->keysBlocked(); };
    facts.keysHolder = [playback = QPointer(&playback_)] { return playback ? playback->keysHolder() : QString(); };
    facts.keysNeedBinding = [] { return MediaKeyTap::keysNeedBinding(); };
    settingsWindow_ = new SettingsWindowController(settings_, spotifyCardAccount(), std::move(facts), LoginItem::create(), this);
    settingsWindow_->onRetryKeys = [playback = QPointer(&playback_)] {
        if (playback)
            playback->applyMediaKeys();
    };
    return settingsWindow_;
}

void TrayMenu::openSettings(const QString &section)
{
    if (section != QLatin1String("spotify")) {
        settingsWindow()->show();
        return;
    }
    // A failed like leaves its message for the Spotify card's status line (the next refresh
    // there shows the account's state again).
    if (spotifyError_.isEmpty())
        settingsWindow()->show(SettingsWindowController::Section::spotify);
    else
        settingsWindow()->showSpotifyError(spotifyError_);
}

void TrayMenu::showSpotifyProblem(const QString &message)
{
    // Stored even when the window is hidden, so that openSettings("spotify") can show it later;
    // this method never opens the window itself.
    spotifyError_ = message;
    if (settingsWindow_ && settingsWindow_->isVisible())
        settingsWindow_->showSpotifyError(message);
}

void TrayMenu::showLikeFailure(const QString &message)
{
    // Must be stored first: openSettings() chooses between the plain card and the error by looking
    // at spotifyError_.
    spotifyError_ = message;
    openSettings(QStringLiteral("spotify"));
}

void TrayMenu::refreshSettingsWindow()
{
    if (settingsWindow_)
        settingsWindow_->refresh();
}

SettingsWindowController::Account TrayMenu::spotifyCardAccount()
{
    SettingsWindowController::Account card;
    // Once the account is gone, the getters answer empty or false and the actions do nothing;
    // connect then drops done without calling it.
    const QPointer<SpotifyAccount> spotify(&account_);
    card.clientID = [spotify] { return spotify ? spotify->clientID() : QString(); };
    card.setClientID = [spotify](const QString &id) { if (spotify) spotify->setClientID(id); };
    card.user = [spotify] { return spotify ? spotify->user() : QString(); };
    card.isConnected = [spotify] { return spotify && spotify->isConnected(); };
    card.connect = [spotify](std::function<void(std::optional<QString>)> done) {
        if (spotify)
            spotify->connect(std::move(done));
    };
    card.disconnect = [spotify] { if (spotify) spotify->disconnect(); };
    card.recheck = [spotify] { if (spotify) spotify->recheck(); };
    return card;
}

} // namespace velmora
