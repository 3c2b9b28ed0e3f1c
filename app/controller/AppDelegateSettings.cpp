// AppDelegate: the settings window, created on first use and kept; the openers (gear, status
// menu, a second start, the Spotify card for the like button) and what its card needs of the
// Spotify account.
#include "controller/AppDelegate.h"

#include "controller/SettingsWindowController.h"
#include "core/Prefs.h"
#include "sources/MediaKeys.h"

namespace velmora {

SettingsWindowController *AppDelegate::settings()
{
    if (settings_)
        return settings_;
    SettingsWindowController::Facts facts;
    facts.keysBlocked = [keys = QPointer(mediaKeys)] { return keys && keys->isBlocked(); };
    settings_ = new SettingsWindowController(spotifyCardAccount(), std::move(facts), LoginItem::create(), this);
    settings_->onChange = [self = QPointer(this)] {
        if (self)
            self->applySettings();
    };
    return settings_;
}

void AppDelegate::openSettings(const QString &section)
{
    settings()->show(section == QLatin1String("spotify") ? SettingsWindowController::Section::spotify
                                                          : SettingsWindowController::Section::top);
}

void AppDelegate::applicationShouldHandleReopen() { openSettings(); }

SettingsWindowController::Account AppDelegate::spotifyCardAccount()
{
    // The sign-in is not part of this build yet: the card keeps the client ID and says so.
    SettingsWindowController::Account account;
    const QString idKey = QString::fromLatin1(Prefs::spotifyClientIDKey);
    account.clientID = [idKey] { return Prefs::stringValue(idKey).trimmed(); };
    account.setClientID = [idKey](const QString &id) { Prefs::setString(idKey, id.trimmed()); };
    account.user = [] { return Prefs::stringValue(QString::fromLatin1(Prefs::spotifyUserKey)); };
    account.isConnected = [] { return false; };
    account.connect = [](std::function<void(std::optional<QString>)> done) {
        done(QStringLiteral("Signing in to Spotify is not available in this build."));
    };
    account.disconnect = [] {};
    return account;
}

} // namespace velmora
