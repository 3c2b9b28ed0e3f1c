// What the settings window shows for a set of stored values and facts (the refresh), and how its
// apps list and right-side controls change the stored values. Pure rules: the controller reads
// the facts, applies the result to the widgets and stores the changes.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

class Settings;

// Everything the window's refresh reads, in its order.
struct SettingsFacts {
    bool loginEnabled = false;
    bool showInDock = false, showInMenuBar = true, showPill = true, liquidGlass = false, strictHover = true;
    QString rightSide = QStringLiteral("stats");
    QString fullScreenBehaviour = QStringLiteral("hide");
    QStringList apps;
    double hoverDuration = 0.15, closeDuration = 0.35;
    bool youtubeChrome = false, youtubeSafari = false, systemNowPlaying = true, mediaKeys = true;
    bool keysBlocked = false; // listening was asked for and the keys could not be taken
    QString keysHolder;       // the program known to hold them; empty when not known
    bool keysNeedBinding = false; // no grab sees the keys here (Wayland without a settings daemon)
    bool spotifyConnected = false;
    QString spotifyUser; // empty when none is stored
    QString clientID;    // trimmed
    bool connecting = false;

    // The stored values (with their defaults); the facts that are not preferences stay as given.
    static SettingsFacts fromSettings(const Settings &settings);
};

enum class StatusTone { normal, error };

// The controls' values after a refresh.
struct SettingsShown {
    bool login, dock, menuBar, pill, glass, strict;
    int rightSideIndex;     // 0 stats, 1 apps, 2 nothing
    int fullScreenIndex;    // 0 hide, 1 show
    double appsCardOpacity; // 1 while the right side shows the apps, else 0.75
    bool sideToggleHidden;
    QString sideToggleTitle;
    QStringList appRows;    // one row per stored entry; empty means the hint row
    int hoverTick, closeTick; // slider positions in steps of 0.05 s
    QString hoverText, closeText;
    bool chrome, safari, system, keys;
    bool keysNoteVisible;
    QString keysNote;
    bool keysRetryVisible; // "Try again" helps only when another program holds the keys
    bool stepsHidden;
    QString clientSubtitle;
    // Left alone while a sign-in is under way.
    std::optional<QString> status;
    std::optional<QString> connectTitle;
    QString note;
};

SettingsShown settingsShown(const SettingsFacts &facts);

// The sliders move in steps of 0.05 s: the hover slider over 0 to 1 s (ticks 0 to 20), the close
// slider over 0.1 to 0.6 s (ticks 2 to 12).
inline constexpr int hoverTickMin = 0, hoverTickMax = 20, closeTickMin = 2, closeTickMax = 12;
int secondsToTick(double seconds);
double tickToSeconds(int tick);

// The duration as shown beside its slider: "instant" below 0.01 s when `allowInstant`, else "%.2fs".
QString durationText(double seconds, bool allowInstant);

// The pop-up's index for a stored right side (anything unknown is the first item), and the value
// stored for a chosen tag (clamped to the three items).
int rightSideIndex(const QString &rightSide);
QString rightSideForTag(int tag);
// The pop-up's index for a stored full-screen behaviour (anything unknown is "hide", the first),
// and the value stored for a chosen index.
int fullScreenIndex(const QString &behaviour);
QString fullScreenForIndex(int index);
// The side toggle: "stats" while the apps show, else "apps".
QString toggledRightSide(const QString &rightSide);

// The stored apps and right side after a change of the list.
struct AppsChange {
    QStringList apps;
    QString rightSide;
};
// Appends the chosen entries not yet listed, keeps the first six, and shows the apps when at
// least one was chosen.
AppsChange addApps(const QStringList &stored, const QStringList &chosen, const QString &rightSide);
// Removes the row at `index`; none when there is no such row. Removing the last app while the
// apps show switches the right side back to the statistics.
std::optional<AppsChange> removeApp(const QStringList &stored, int index, const QString &rightSide);

// The texts of the Spotify card that other code also shows.
namespace SettingsTexts {
inline constexpr const char *nothingToPaste = "Nothing to paste: copy the Client ID first.";
inline constexpr const char *pasteFirst = "Paste the Client ID first (steps below).";
inline constexpr const char *waiting = "Waiting for Spotify in your browser…";
} // namespace SettingsTexts

} // namespace velmora
