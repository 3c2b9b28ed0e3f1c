// AppDelegate: the settings window, created on first use and kept; the openers (gear, status
// menu, a second start, the Spotify card for the like button) and what its card needs of the
// Spotify account.
#include "controller/AppDelegate.h"

#include "account/SpotifyAccount.h"
#include "controller/Playback.h"
#include "controller/SettingsWindowController.h"
#include "platform/MediaKeyTap.h"
#include "sources/MediaKeys.h"

namespace velmora {

SettingsWindowController *AppDelegate::settingsWindow()
{
    if (settingsWindow_)
        return settingsWindow_;
    SettingsWindowController::Facts facts;
    facts.keysBlocked = [playback = QPointer(playback_)] { return playback && playback->keysBlocked(); };
    facts.keysHolder = [playback = QPointer(playback_)] { return playback ? playback->keysHolder() : QString(); };
    facts.keysNeedBinding = [] { return MediaKeyTap::keysNeedBinding(); };
    settingsWindow_ = new SettingsWindowController(settings_, spotifyCardAccount(), std::move(facts), LoginItem::create(), this);
    settingsWindow_->onRetryKeys = [self = QPointer(this)] {
        if (self)
            self->playback_->applyMediaKeys();
    };
    return settingsWindow_;
}

void AppDelegate::openSettings(const QString &section)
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

void AppDelegate::reopen() { openSettings(); }

void AppDelegate::showSpotifyProblem(const QString &message)
{
    // In the Spotify card at once when the window is open (a disconnect from there), else the
    // next time the card opens.
    spotifyError_ = message;
    if (SettingsWindowController *window = settingsIfCreated(); window && window->isVisible())
        window->showSpotifyError(message);
}

SettingsWindowController::Account AppDelegate::spotifyCardAccount()
{
    SettingsWindowController::Account card;
    const QPointer<SpotifyAccount> spotify(account_);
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
