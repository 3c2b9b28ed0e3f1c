// The tray and the settings window's openers: the status item with its menu (keep the player open,
// show the song around the notch, open Spotify, settings), the app's place in the dock or taskbar,
// and the settings window, created on first use, opened by the gear, the menu, a second start and
// the like button (at the Spotify card, with the last failed like or keyring problem).
#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "controller/SettingsWindowController.h"

namespace velmora {

class Playback;
class Settings;
class SpotifyAccount;
class StatusItem;

class TrayMenu : public QObject {
    Q_OBJECT
public:
    TrayMenu(Settings &settings, Playback &playback, SpotifyAccount &account, QObject *parent = nullptr);
    ~TrayMenu() override;

    // Applies the tray and dock preferences (and again whenever they change).
    void start();

    // Shows the settings window: at its top, or with section "spotify" at the Spotify card.
    void openSettings(const QString &section = QString());
    // The keyring refused to keep or remove the Spotify link, or Spotify refused a like: the
    // Spotify card says so (at once when it shows, else the next time it opens).
    void showSpotifyProblem(const QString &message);
    // A like failed: the Spotify card opens with the message.
    void showLikeFailure(const QString &message);
    // The last such message, for the Spotify card to show in the error colour.
    QString spotifyError() const { return spotifyError_; }
    // The pin changed: the menu's check follows.
    void showPinned(bool pinned);
    // The settings window, once made, shows what changed (media keys, the Spotify link).
    void refreshSettingsWindow();

    // The settings window, created on first use; null before it.
    SettingsWindowController *settingsWindow();
    SettingsWindowController *settingsIfCreated() const { return settingsWindow_; }

signals:
    // "Keep player open" was chosen.
    void pinToggled();

private:
    void applySettings();
    void buildStatusItem();
    SettingsWindowController::Account spotifyCardAccount();

    Settings &settings_;
    Playback &playback_;
    SpotifyAccount &account_;
    std::unique_ptr<StatusItem> statusItem_;
    bool pinned_ = false;
    QString spotifyError_;
    SettingsWindowController *settingsWindow_ = nullptr;
};

} // namespace velmora
