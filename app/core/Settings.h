// The preferences: a typed snapshot of Velmora.ini, every key declared once below with its name,
// kind, default and range or allowed values (the kinds and their checks are in SettingsKeys.h).
// Read once at construction and again, off the main thread, whenever the file changes; written
// only through `set`, which changes the snapshot at once and writes the file on the settings
// queue. `changed` names the keys whose value moved. Main thread only.
#pragma once
#include <QFileSystemWatcher>
#include <QObject>
#include <memory>

#include "core/SettingsKeys.h"

namespace velmora {

class SerialQueue;

class Settings : public QObject {
    Q_OBJECT
public:
    static constexpr BoolKey showPill{"showPill", true};
    static constexpr BoolKey strictHover{"strictHover", true};
    // Below 0 opens at once; the slider offers 0 to 1 s, the file may ask for more.
    static constexpr DoubleKey hoverDuration{"hoverDuration", 0.15, 0, 10};
    // The close animation's length; the slider offers 0.1 to 0.6 s, the file may ask for more.
    static constexpr DoubleKey closeDuration{"closeDuration", 0.35, 0, 10};
    static constexpr BoolKey liquidGlass{"liquidGlass", false};
    static constexpr BoolKey showStats{"showStats", true};
    static constexpr BoolKey mediaKeys{"mediaKeys", true};
    static constexpr BoolKey askedForAccessibility{"askedForAccessibility", false};
    static constexpr BoolKey showInDock{"showInDock", false};
    static constexpr BoolKey showInMenuBar{"showInMenuBar", true};
    static constexpr BoolKey youtubeChrome{"youtubeChrome", false};
    static constexpr BoolKey youtubeSafari{"youtubeSafari", false};
    static constexpr BoolKey systemNowPlaying{"systemNowPlaying", true};
    // Set while a disconnected link's refresh token could not yet be removed from the keyring:
    // the next start removes it instead of taking it as a link.
    static constexpr BoolKey spotifyForgetPending{"spotifyForgetPending", false};

    static constexpr int maxApps = 6;
    // The launcher's application entries.
    static constexpr ListKey apps{"apps", maxApps};
    // What the panel shows beside the player; "showStats" decides while it is absent.
    static constexpr const char *rightSideChoices[] = {"stats", "apps", "none"};
    static constexpr ChoiceKey rightSide{"rightSide", rightSideChoices, "stats", &showStats, "none"};
    // Over a full-screen window on the panel's screen: "hide" steps aside, "show" stays above it.
    static constexpr const char *fullScreenBehaviourChoices[] = {"hide", "show"};
    static constexpr ChoiceKey fullScreenBehaviour{"fullScreenBehaviour", fullScreenBehaviourChoices, "hide", nullptr, nullptr};
    static constexpr TextKey spotifyClientID{"spotifyClientID", true};
    // The signed-in user's display name, else the user id.
    static constexpr TextKey spotifyUser{"spotifyUser", false};
    // Where older versions kept the refresh token, in the clear; moved to the keyring at start.
    static constexpr TextKey legacyRefreshToken{"spotifyRefreshToken", false};
    // The screen the panel lives on, by the name the system gives it ("HDMI-1", "eDP-1"); when
    // absent or not connected, the first screen with a notch, else the main one.
    static constexpr TextKey screen{"screen", true};
    // Where the Spotify accounts service and the Web API answer; tests point them at a local fake.
    static constexpr UrlKey spotifyAccountsBase{"spotifyAccountsBase", "https://accounts.spotify.com", false};
    static constexpr UrlKey spotifyApiBase{"spotifyApiBase", "https://api.spotify.com", false};
    // The favicon service tab icons fall back to: its address before "/ip3/<host>.ico". Empty
    // switches the service off.
    static constexpr UrlKey faviconServiceBase{"faviconServiceBase", "https://icons.duckduckgo.com", true};

    // Velmora.ini in the user's configuration folder.
    static QString standardFileName();

    explicit Settings(const QString &fileName = standardFileName(), QObject *parent = nullptr);
    ~Settings() override; // lets pending writes reach the file

    QString fileName() const { return fileName_; }

    // The value under `key`, checked by its kind's rule (SettingsKeys.h).
    template <class Key>
    auto value(const Key &key) const
    {
        return readKey(key, values_);
    }
    // True when the file holds any value under the key.
    template <class Key>
    bool isPresent(const Key &key) const
    {
        return values_.contains(QString::fromLatin1(key.name));
    }

    // Stores `v` as its kind stores it (a list keeps its first entries, an empty text removes
    // the key, ...); `remove` puts the key back to its default.
    template <class Key, class Value>
    void set(const Key &key, const Value &v)
    {
        write(QString::fromLatin1(key.name), storedValue(key, v));
    }
    template <class Key>
    void remove(const Key &key)
    {
        write(QString::fromLatin1(key.name), QVariant());
    }
    // The launcher's entries and the right side together, announced as one change.
    void setLauncher(const QStringList &paths, const QString &side);

    // Blocks until every write so far has reached the file. For tests and shutdown.
    void flush();

signals:
    void changed(const QStringList &keys);

private:
    using Write = std::pair<QString, QVariant>; // an invalid value removes the key
    void write(const QString &key, const QVariant &value) { write(QList<Write>{{key, value}}); }
    void write(const QList<Write> &writes);
    void readFile();
    void adopt(const StoredValues &read, quint64 epoch);
    void watch();

    QString fileName_;
    StoredValues values_;
    std::unique_ptr<SerialQueue> queue_;
    QFileSystemWatcher watcher_;
    quint64 epoch_ = 0;      // bumped by every write and every change of the file
    bool reading_ = false;   // a read of the file is on the queue
};

} // namespace velmora
