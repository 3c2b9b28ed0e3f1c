// The settings window's controller: copies the preferences into the controls (refresh) and
// stores every change at once in the settings, whose change signal applies it to the app. It
// also runs the login item, the apps chooser and the Spotify card. Created on first use, kept for
// the life of the process; closing the window only hides it.
#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/Settings.h"
#include "platform/LoginItem.h"

namespace velmora {

class AppChooser;
class SettingsWindow;

class SettingsWindowController : public QObject {
public:
    // What the Spotify card needs of the account (the app hands in the real account; tests a fake).
    struct Account {
        std::function<QString()> clientID;
        std::function<void(const QString &)> setClientID; // stores it trimmed
        std::function<QString()> user;
        std::function<bool()> isConnected;
        // Starts a sign-in; the completion runs once on the main thread, with a message on failure.
        std::function<void(std::function<void(std::optional<QString>)>)> connect;
        std::function<void()> disconnect;
        // Asks the keyring again when it refused before (locked); may be empty.
        std::function<void()> recheck;
    };
    // Facts of the running app that the window shows.
    struct Facts {
        std::function<bool()> keysBlocked;  // listening for the media keys was asked for and failed
        std::function<QString()> keysHolder; // who holds them, when known
        std::function<bool()> keysNeedBinding; // no grab sees the keys here: the user binds them
    };

    enum class Section { top, spotify };

    SettingsWindowController(Settings &settings, Account account, Facts facts,
                             std::unique_ptr<LoginItem> loginItem = LoginItem::create(), QObject *parent = nullptr);
    ~SettingsWindowController() override;

    // "Try again" beside the media keys' note: listen for the keys once more.
    std::function<void()> onRetryKeys;

    // Refreshes, brings the window forward and scrolls: to the top, or to the Spotify card with
    // the cursor in the client ID field.
    void show(Section section = Section::top);
    // Copies every stored value into the controls.
    void refresh();
    SettingsWindow *window() const { return window_; }
    bool isVisible() const;
    // Gives the window a task bar entry or not, as the activation policy says.
    void applyPolicy();

    // The controls' actions (the window's signals call them; tests too).
    void loginChanged();
    void rightSideChanged(int tag);
    void hoverChanged(int tick);
    void closeChanged(int tick);
    void toggleSide();
    void addApp();
    void appsChosen(const QStringList &paths);
    void removeApp(int index);
    void openAX();
    void clientIDEdited(const QString &text);
    void pasteClientID();
    void connectPressed();
    // Shows a message in the Spotify status line in the error colour, at the Spotify card.
    void showSpotifyError(const QString &message);

    bool connecting = false;

private:
    void changed();
    void bringForward();
    void storeSwitch(const BoolKey &key, bool on);
    void setStatus(const QString &text, bool error);

    Account account_;
    Facts facts_;
    Settings &settings_;
    std::unique_ptr<LoginItem> loginItem_;
    SettingsWindow *window_;
    QPointer<AppChooser> chooser_;
    bool loginEnabled_ = false; // the login item's state at its last reading
};

} // namespace velmora
