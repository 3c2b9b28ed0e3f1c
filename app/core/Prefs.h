// The preferences store: every setting of the app, read at the moment of use (nothing cached).
// Each key carries its one default here, so every reader passes the same default.
// On Linux the store is QSettings in the user's config folder; on macOS it is the user defaults.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmora::Prefs {

struct BoolKey {
    const char *name;
    bool fallback;
};
struct DoubleKey {
    const char *name;
    double fallback;
};

inline constexpr BoolKey showPill{"showPill", true};
inline constexpr BoolKey strictHover{"strictHover", true};
inline constexpr DoubleKey hoverDuration{"hoverDuration", 0.15};
inline constexpr DoubleKey closeDuration{"closeDuration", 0.35};
inline constexpr BoolKey liquidGlass{"liquidGlass", false};
inline constexpr BoolKey showStats{"showStats", true};
inline constexpr BoolKey mediaKeys{"mediaKeys", true};
inline constexpr BoolKey askedForAccessibility{"askedForAccessibility", false};
inline constexpr BoolKey showInDock{"showInDock", false};
inline constexpr BoolKey showInMenuBar{"showInMenuBar", true};
inline constexpr BoolKey youtubeChrome{"youtubeChrome", false};
inline constexpr BoolKey youtubeSafari{"youtubeSafari", false};
inline constexpr BoolKey systemNowPlaying{"systemNowPlaying", true};

// String and list keys.
inline constexpr const char *rightSideKey = "rightSide";
inline constexpr const char *appsKey = "apps";
inline constexpr const char *spotifyClientIDKey = "spotifyClientID";
inline constexpr const char *spotifyRefreshTokenKey = "spotifyRefreshToken";
inline constexpr const char *spotifyUserKey = "spotifyUser";
// Set while a disconnected link's refresh token could not yet be removed from the keyring: the
// next start removes it instead of taking it as a link.
inline constexpr const char *spotifyForgetPendingKey = "spotifyForgetPending";
// Where the Spotify accounts service and the Web API answer; tests point them at a local fake.
inline constexpr const char *spotifyAccountsBaseKey = "spotifyAccountsBase";
inline constexpr const char *spotifyApiBaseKey = "spotifyApiBase";
inline constexpr const char *spotifyAccountsBaseDefault = "https://accounts.spotify.com";
inline constexpr const char *spotifyApiBaseDefault = "https://api.spotify.com";

inline constexpr int maxApps = 6;

// The favicon service tab icons fall back to: its address before "/ip3/<host>.ico".
inline constexpr const char *faviconServiceBaseKey = "faviconServiceBase";
inline constexpr const char *faviconServiceBaseDefault = "https://icons.duckduckgo.com";
QString faviconServiceBase();

// True when the store holds any value under the key.
bool isPresent(const QString &key);

// The stored value's reading when present, else the default.
bool boolValue(const QString &key, bool fallback);
double doubleValue(const QString &key, double fallback);
bool boolValue(const BoolKey &key);
double doubleValue(const DoubleKey &key);
// The stored string, or `fallback` when absent.
QString stringValue(const QString &key, const QString &fallback = {});

// "stats", "apps", "none" or whatever string is stored; derived from "showStats" while absent.
QString rightSide();

// The launcher's application entries. A missing key, or any element that is not a string,
// reads as the empty list. Writing keeps the first six.
QStringList apps();
void setApps(const QStringList &paths);

void setBool(const QString &key, bool value);
void setDouble(const QString &key, double value);
void setString(const QString &key, const QString &value);
void setStringList(const QString &key, const QStringList &value);
// Stores any value as it is (tests use it for values of the wrong kind).
void setValue(const QString &key, const QVariant &value);
void remove(const QString &key);

} // namespace velmora::Prefs
