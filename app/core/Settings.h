// The preferences: a typed snapshot of Velmora.ini with one getter per key (a switch or a time
// through its key, the others by name) and every default in one place. Read once at construction and again, off the main thread, whenever the file changes;
// written only through the setters, which change the snapshot at once and write the file on the
// settings queue. `changed` names the keys whose value moved. Main thread only.
#pragma once
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace velmora {

class SerialQueue;

class Settings : public QObject {
    Q_OBJECT
public:
    struct BoolKey {
        const char *name;
        bool fallback;
    };
    // A time in seconds; a value outside [least, most] reads as the nearer end, text that is no
    // number as the fallback.
    struct DoubleKey {
        const char *name;
        double fallback;
        double least;
        double most;
    };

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

    static constexpr const char *rightSideKey = "rightSide";
    static constexpr const char *appsKey = "apps";
    static constexpr const char *spotifyClientIDKey = "spotifyClientID";
    // Where older versions kept the refresh token, in the clear; moved to the keyring at start.
    static constexpr const char *legacyRefreshTokenKey = "spotifyRefreshToken";
    static constexpr const char *spotifyUserKey = "spotifyUser";
    // The screen the panel lives on, by the name the system gives it ("HDMI-1", "eDP-1"); when
    // absent or not connected, the first screen with a notch, else the main one.
    static constexpr const char *screenKey = "screen";
    // Where the Spotify accounts service and the Web API answer; tests point them at a local fake.
    static constexpr const char *spotifyAccountsBaseKey = "spotifyAccountsBase";
    static constexpr const char *spotifyApiBaseKey = "spotifyApiBase";
    // The favicon service tab icons fall back to: its address before "/ip3/<host>.ico". Empty
    // switches the service off.
    static constexpr const char *faviconServiceBaseKey = "faviconServiceBase";

    static constexpr int maxApps = 6;

    // Velmora.ini in the user's configuration folder.
    static QString standardFileName();

    explicit Settings(const QString &fileName = standardFileName(), QObject *parent = nullptr);
    ~Settings() override; // lets pending writes reach the file

    QString fileName() const { return fileName_; }

    bool value(const BoolKey &key) const;
    double value(const DoubleKey &key) const;
    // "stats", "apps", "none" or whatever string is stored; derived from "showStats" while absent.
    QString rightSide() const;
    // The launcher's application entries. A missing key, or any element that is not a string,
    // reads as the empty list.
    QStringList apps() const;
    QString spotifyClientID() const; // trimmed
    QString spotifyUser() const;
    QString screen() const; // trimmed
    QString legacyRefreshToken() const;
    QUrl spotifyAccountsBase() const;
    QUrl spotifyApiBase() const;
    QString faviconServiceBase() const;
    // True when the file holds any value under the key.
    bool isPresent(const QString &key) const { return values_.contains(key); }

    void set(const BoolKey &key, bool on);
    void set(const DoubleKey &key, double seconds);
    void setRightSide(const QString &side);
    // Keeps the first six.
    void setApps(const QStringList &paths);
    // The launcher's entries and the right side together, announced as one change.
    void setLauncher(const QStringList &paths, const QString &side);
    void setSpotifyClientID(const QString &id);
    // An empty name removes the stored one.
    void setSpotifyUser(const QString &name);
    void removeLegacyRefreshToken();
    // A text value by key (the service addresses above); `remove` puts any key back to its default.
    void setText(const char *key, const QString &value);
    void remove(const char *key);

    // Blocks until every write so far has reached the file. For tests and shutdown.
    void flush();

signals:
    void changed(const QStringList &keys);

private:
    using Write = std::pair<QString, QVariant>; // an invalid value removes the key
    void write(const QString &key, const QVariant &value) { write(QList<Write>{{key, value}}); }
    void write(const QList<Write> &writes);
    void readFile();
    void adopt(const QHash<QString, QVariant> &read, quint64 epoch);
    void watch();

    QString fileName_;
    QHash<QString, QVariant> values_;
    std::unique_ptr<SerialQueue> queue_;
    QFileSystemWatcher watcher_;
    quint64 epoch_ = 0;      // bumped by every write and every change of the file
    bool reading_ = false;   // a read of the file is on the queue
};

} // namespace velmora
