// The settings window's refresh and list rules, in the order the window applies them.
#include "core/SettingsPage.h"

#include <algorithm>
#include <cmath>

#include "core/Settings.h"

namespace velmora {

namespace {
// The desktop hands the keys to no program: the user binds them to Velmora's command.
const QString keysBindingNote = QStringLiteral(
    "This desktop gives the keyboard's play keys to no app, so Velmora sees them only while one of its windows "
    "has focus. Bind them to Velmora in your compositor's settings, e.g. in sway's config: "
    "bindsym XF86AudioPlay exec velmora --media-key play-pause (also next, previous); in Hyprland's: "
    "bind = , XF86AudioPlay, exec, velmora --media-key play-pause");

// Words the note for blocked keys, naming the holder when it is known. Both texts refer to the Try
// again button, so settingsShown uses them only when that button is visible.
QString keysNoteText(const QString &holder)
{
    if (!holder.isEmpty())
        return QStringLiteral("The keyboard's play keys are held by %1, so Velmora can't take them. "
                              "Turn off its media-key shortcuts or quit it, then click Try again.")
            .arg(holder);
    return QStringLiteral("Another program holds the keyboard's play keys (often the desktop's own media-key "
                          "shortcuts or another player), so Velmora can't take them. Free them there, then "
                          "click Try again.");
}

// A live connection is tested first, so the length of the Client ID no longer matters once
// connected. Otherwise only the length is judged: 32 characters count as saved, 31 bring the
// message with the count, and 0 asks for the ID.
QString statusText(const SettingsFacts &f)
{
    if (f.spotifyConnected) {
        QString s = QStringLiteral("Connected");
        if (!f.spotifyUser.isEmpty())
            s += QStringLiteral(" as ") + f.spotifyUser;
        return s + QStringLiteral(". The + in the panel saves the song to Liked Songs.");
    }
    const qsizetype n = f.clientID.size();
    if (n == 32)
        return QStringLiteral("Client ID saved ✓ (32 characters). Now click Connect Spotify.");
    if (n > 0)
        return QStringLiteral("Client ID has %1 characters; Spotify's are 32. Check what you copied, then click Connect Spotify.").arg(n);
    return QStringLiteral("Not connected. Paste the Client ID above, then click Connect Spotify.");
}
} // namespace

// Starts from the member defaults and overwrites only the preferences. The login state, the three
// facts about the keys' availability, the connection and the running sign-in keep their defaults,
// so the caller has to fill them in before settingsShown can reflect them.
SettingsFacts SettingsFacts::fromSettings(const Settings &settings)
{
    SettingsFacts f;
    f.showInDock = settings.value(Settings::showInDock);
    f.showInMenuBar = settings.value(Settings::showInMenuBar);
    f.showPill = settings.value(Settings::showPill);
    f.liquidGlass = settings.value(Settings::liquidGlass);
    f.strictHover = settings.value(Settings::strictHover);
    f.rightSide = settings.value(Settings::rightSide);
    f.fullScreenBehaviour = settings.value(Settings::fullScreenBehaviour);
    f.apps = settings.value(Settings::apps);
    f.hoverDuration = settings.value(Settings::hoverDuration);
    f.closeDuration = settings.value(Settings::closeDuration);
    f.youtubeChrome = settings.value(Settings::youtubeChrome);
    f.youtubeSafari = settings.value(Settings::youtubeSafari);
    f.systemNowPlaying = settings.value(Settings::systemNowPlaying);
    f.mediaKeys = settings.value(Settings::mediaKeys);
    f.spotifyUser = settings.value(Settings::spotifyUser);
    f.clientID = settings.value(Settings::spotifyClientID);
    return f;
}

// Derives the whole result from the facts alone, so equal facts give equal controls. The plain
// bool, int and double members of SettingsShown have no initializers: a new one must be assigned
// here on every path, or it is read with an indeterminate value.
SettingsShown settingsShown(const SettingsFacts &f)
{
    SettingsShown s;
    s.login = f.loginEnabled;
    s.dock = f.showInDock;
    s.menuBar = f.showInMenuBar;
    s.pill = f.showPill;
    s.glass = f.liquidGlass;
    s.strict = f.strictHover;
    s.rightSideIndex = rightSideIndex(f.rightSide);
    s.fullScreenIndex = fullScreenIndex(f.fullScreenBehaviour);

    const bool appsShown = f.rightSide == QLatin1String("apps");
    s.appsCardOpacity = appsShown ? 1.0 : 0.75;
    s.sideToggleHidden = f.apps.isEmpty();
    s.sideToggleTitle = appsShown ? QStringLiteral("Show CPU · RAM · HD instead") : QStringLiteral("Show these apps instead");
    s.appRows = f.apps;

    // Only the slider position is clamped; the text below shows the stored duration. A hover
    // duration of 3 s becomes tick 60, held at 20, while its label says "3.00s".
    s.hoverTick = std::clamp(secondsToTick(f.hoverDuration), hoverTickMin, hoverTickMax);
    s.closeTick = std::clamp(secondsToTick(f.closeDuration), closeTickMin, closeTickMax);
    s.hoverText = durationText(f.hoverDuration, true);
    s.closeText = durationText(f.closeDuration, false);

    s.chrome = f.youtubeChrome;
    s.safari = f.youtubeSafari;
    s.system = f.systemNowPlaying;
    s.keys = f.mediaKeys;
    s.keysRetryVisible = f.mediaKeys && f.keysBlocked;
    s.keysNoteVisible = f.mediaKeys && (f.keysBlocked || f.keysNeedBinding);
    // Has to follow the assignment of keysRetryVisible, which it reads. Blocked keys win over
    // missing bindings when both are reported, and with media keys switched off the note is empty.
    s.keysNote = s.keysRetryVisible ? keysNoteText(f.keysHolder) : f.mediaKeys && f.keysNeedBinding ? keysBindingNote : QString();

    s.stepsHidden = f.spotifyConnected;
    s.clientSubtitle = f.spotifyConnected ? QStringLiteral("From your Spotify developer app")
                                          : QStringLiteral("From your Spotify developer app (steps below)");
    // During a sign-in both optionals stay empty, which tells the window to keep the texts it
    // already shows.
    if (!f.connecting) {
        s.status = statusText(f);
        s.connectTitle = f.spotifyConnected ? QStringLiteral("Disconnect") : QStringLiteral("Connect Spotify");
    }
    if (!f.showInDock && !f.showInMenuBar)
        s.note = QStringLiteral("The app is hidden from the Dock and the menu bar. Open Settings from the gear in the notch panel.");
    return s;
}

// Rounds to the nearest step, so a value between steps does not survive the round trip: 0.17 s
// gives 3.4, then tick 3, which tickToSeconds turns into 0.15 s.
int secondsToTick(double seconds) { return int(std::lround(seconds * 20)); }
// The divisor must stay a floating-point number: tick 7 gives 0.35, while integer division would
// give 0.
double tickToSeconds(int tick) { return tick / 20.0; }

QString durationText(double seconds, bool allowInstant)
{
    // A hover duration of 0.004 s reads "instant"; the same close duration reads "0.00s".
    if (allowInstant && seconds < 0.01)
        return QStringLiteral("instant");
    return QString::asprintf("%.2fs", seconds);
}

// An unknown word comes back from indexOf as -1, which max lifts to 0, the "stats" item.
int rightSideIndex(const QString &rightSide) { return std::max(0, Settings::rightSide.indexOf(rightSide)); }
QString rightSideForTag(int tag) { return Settings::rightSide.at(tag); }

int fullScreenIndex(const QString &behaviour) { return std::max(0, Settings::fullScreenBehaviour.indexOf(behaviour)); }
QString fullScreenForIndex(int index) { return Settings::fullScreenBehaviour.at(index); }

QString toggledRightSide(const QString &rightSide)
{
    // "none" and unknown words also lead to "apps", so toggling twice from "none" ends at "stats".
    return rightSide == QLatin1String("apps") ? QStringLiteral("stats") : QStringLiteral("apps");
}

AppsChange addApps(const QStringList &stored, const QStringList &chosen, const QString &rightSide)
{
    QStringList apps = stored;
    for (const QString &path : chosen)
        if (!apps.contains(path))
            apps << path;
    // The cut comes after appending, so stored entries have precedence: five stored and three new
    // ones keep only the first new one. The right side switches to the apps even if every chosen
    // path was already listed or was cut off.
    return {apps.mid(0, Settings::maxApps), chosen.isEmpty() ? rightSide : QStringLiteral("apps")};
}

std::optional<AppsChange> removeApp(const QStringList &stored, int index, const QString &rightSide)
{
    if (index < 0 || index >= stored.size())
        return std::nullopt;
    QStringList apps = stored;
    apps.removeAt(index);
    // Tested after the removal, so it holds only when the last row has gone. A right side of
    // "none" stays as it is.
    const bool backToStats = apps.isEmpty() && rightSide == QLatin1String("apps");
    return AppsChange{apps, backToStats ? QStringLiteral("stats") : rightSide};
}

} // namespace velmora
