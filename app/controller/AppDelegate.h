// The application controller: owns every long-lived object (panel, sensor, status item, timers),
// wires them and carries out what the hover machine and the poll cycle decide. Its operations are
// split by concern over the AppDelegate*.cpp files. Decides no geometry or hover rule itself:
// those live in core/.
#pragma once
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "base/BackgroundTimer.h"
#include "base/Clock.h"
#include "core/HoverMachine.h"
#include "core/MediaKeyDecision.h"
#include "core/Media.h"
#include "core/NotchGeometry.h"
#include "core/PanelRepair.h"
#include "core/PanelMode.h"
#include "controller/SettingsWindowController.h"
#include "platform/HoverTicker.h"

namespace velmora {

class ArtworkCache;
class CollapsedView;
class MediaKeys;
class MediaSources;
class NotchPanel;
class NotchSensor;
class PlayerView;
class RootView;
class Settings;
class SpotifyAccount;
class StatsRefresher;
class StatusItem;
class SystemEvents;
class TabIcons;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Where a poll gets its answer: the media sources' fetch, which delivers one PlayerState on
    // the main thread. Tests replace it; when it is empty `poll` only serves the fake track.
    using Fetch = std::function<void(std::function<void(PlayerState)>)>;

    explicit AppDelegate(Settings &settings, const Clock &clock = Clock::system());
    ~AppDelegate() override;

    // Launch and settings (AppDelegate.cpp).
    void applicationDidFinishLaunching();
    void applySettings();
    void buildStatusItem();
    void togglePin();
    // Shows the settings window: at its top, or with section "spotify" at the Spotify card.
    void openSettings(const QString &section = QString());
    // The running application was opened again (a second start): shows the settings window.
    void applicationShouldHandleReopen();
    // The keyring refused to keep or remove the Spotify link: the Spotify card says so.
    void showSpotifyProblem(const QString &message);
    // `velmora --media-key` handed over a key: the same decision as a real press of it.
    void mediaKeyFromCommandLine(MediaKey key);
    void openSpotify();

    // Liked Songs (AppDelegateLiked.cpp): the like button's state per track key and its toggle.
    void refreshLiked(const Track &t);
    void toggleLiked();

    // Poll cycle (AppDelegatePoll.cpp).
    void schedulePoll(double after);
    void poll();
    void quickRefresh();
    std::optional<Track> fakeTrack() const;
    // The delay the pending poll was armed with, in seconds; none when no poll is pending.
    std::optional<double> pendingPollDelay() const;

    // Geometry and panel (AppDelegatePanel.cpp).
    std::optional<ScreenFacts> targetScreen() const;
    void buildPanel();
    void placePanel();
    void applyGlass(bool animated);

    // Hover (AppDelegateHover.cpp).
    void startHoverTimer();
    // One hover decision on a fresh pointer reading (the hover timer hands its own sample in).
    void checkHover(bool fromTimer);
    void sensorEntered();
    void expand();
    void collapse();

    // Self-repair (AppDelegateWatchdog.cpp): the watchdog, the stuck-state repair, the stuck
    // drag, the open panel's visibility check, and the report of the windows that cover it.
    void startWatchdog();
    void watchdogTick();
    void repairIfStuck(Point p);
    QString windowsAbove() const;

    // Diagnostics (AppDelegateDiagnostics.cpp).
    QString stateLine() const;
    void snapshot(const QString &path);
    // The scripted self-tests (AppDelegateSelfTests.cpp).
    void dump(const QString &label);
    void ask(const QString &label);

    // Rendering (AppDelegateRender.cpp).
    void render();
    void updateStripAndStack();
    void showPlayer(const QString &playerID);

    // The right side: statistics and the launcher (AppDelegateRightSide.cpp).
    void refreshStats();

    // Playback commands (AppDelegateCommands.cpp): each acts on the shown track, updates what is
    // shown at once as a guess, and moves the next poll closer.
    void playPause();
    void nextTrack();
    void previousTrack();
    void seek(double seconds);
    void openSource();
    // The media stack's rows act on their own track.
    void openRow(const Track &track);
    void playPauseRow(const Track &track);
    void nextRow(const Track &track);

    // The settings window, created on first use (AppDelegateSettings.cpp).
    SettingsWindowController *settingsWindow();
    // The settings window when it exists; null before its first use.
    SettingsWindowController *settingsIfCreated() const { return settingsWindow_; }

    // Media keys (AppDelegateMediaKeys.cpp).
    // Decides and sends one key press; true when Velmora handled it.
    bool mediaKey(MediaKey key);
    // Starts or stops listening with the "mediaKeys" preference.
    void applyMediaKeys();

    // The pill around the notch (AppDelegatePill.cpp).
    void syncPill();
    void togglePill();
    void setPillHovered(bool hovered);

    Fetch fetch;

    // The long-lived objects, owned for the life of the process.
    MediaSources *sources = nullptr;
    ArtworkCache *art = nullptr;
    MediaKeys *mediaKeys = nullptr;
    StatsRefresher *stats = nullptr;
    // The Spotify account (the process-wide one unless a test hands in its own before launch).
    SpotifyAccount *account = nullptr;
    TabIcons *tabIcons = nullptr;

    // State, in the order the product describes it.
    PlayerState state = PlayerState::notRunning();
    PanelMode panelMode = PanelMode::player;
    QHash<QString, bool> likedCache;    // in Liked Songs, by track key; emptied when the account changes
    QSet<QString> likedPending;         // track keys whose lookup is in flight
    // The last failed like, for the settings window's Spotify card to show in the error colour.
    QString spotifyError;
    bool isExpanded = false;
    bool pinned = false;
    bool pillHovered = false;
    double lastPoll;
    // The hover timer's heartbeat: it samples every 30 ms but wakes the controller only while a
    // decision can change, so the last sample, not the last decision, says it is alive.
    double lastHoverCheck() const;
    double openedAt = -1e9;   // the distant past
    NotchGeometry geometry;   // topInset, notchRect, behindNotchRect, fullFrame, pillFrame
    HoverMachine hover;       // hoverStart, leaveStart
    PanelRepair repair;       // behindSince, hiddenSince, lastRefront

    NotchPanel *panel = nullptr;
    RootView *root = nullptr;
    PlayerView *player = nullptr;
    CollapsedView *pill = nullptr;
    std::unique_ptr<NotchSensor> sensor;
    std::unique_ptr<StatusItem> statusItem;

private:
    Point pointerLocation() const;
    // Where the pointer is: from our windows' events while it is over one of them, else from
    // `sampled` where a reading can follow it; none when it left for where nothing can.
    std::optional<Point> knownPointer(const QPointF &sampled) const;
    // The panel's and the sensor's own pointer events feed the hover decisions.
    void watchPointer();
    void pointerOver(bool *overWindow, QPointF global, unsigned buttons);
    void pointerLeft(bool *overWindow);
    // Arms a check for the end of a running hover or leave time (events come only with motion).
    void armHoverDeadline();
    void decideHover(const Pointer::Sample &sample);
    // Tells the hover timer which samples can change a decision.
    void updateHoverInterest();
    void stopHoverTimer();
    HoverPrefs hoverPrefs() const;
    bool pillStays() const; // a track is shown and the pill is on
    void settingsChanged(const QStringList &keys);
    // Hands the readers' switches to the sources.
    void applySourceSwitches();
    void rePlace(const QString &reason);
    void readLaunchSwitches();
    void readSelfTestSwitches();
    // A progress-bar drag whose release was lost is cleared (no button is held).
    void clearStuckDrag(unsigned pressedButtons);
    // The open panel's visibility check; false when it reset the panel.
    bool keepOpenPanelOnScreen();
    void unpin();
    void readLateSwitches();
    void testMenuKey(const QString &letter);
    void testPaste();
    void testSignIn();
    void testLiked(const QString &trackID);
    // Asks the tab icons about a test track of Chrome and logs what they found 8 s later.
    void testTabIcon(const QString &text, const QString &pngPath);
    void installStateDump();
    void positionTick();
    void pollCompleted(PlayerState delivered);
    void installMediaKeyHandlers();
    void wirePlayerCommands();
    void installLookups();
    void wireViewCallbacks();
    void applyRightSide();
    void startStatsTimer();
    void stopStatsTimer();
    // The panel's body height for the current mode and tracks (112, or the stack's rows).
    double bodyHeight() const;
    void resizeForBody();
    bool fillTestStrip();
    void requestStackImages(const QList<Track> &all);
    // The stack rows' covers known at once, by track key.
    QHash<QString, QImage> stackImages(const QList<Track> &all) const;
    void showArtwork(const QImage &image);
    SettingsWindowController::Account spotifyCardAccount();

    Settings &settings_;
    const Clock &clock_;
    double primaryTop_ = 0;
    std::unique_ptr<HoverTicker> hoverTimer_;
    std::unique_ptr<BackgroundTimer> watchdog_;
    double lastHoverDecision_;
    bool overPanel_ = false;   // the last pointer event on the panel was an enter or a motion
    bool overSensor_ = false;  // the same on the sensor
    QPointF lastEventPosition_; // Qt global coordinates of the last such event
    QTimer *hoverDeadline_ = nullptr;
    QTimer *pollTimer_ = nullptr;
    QTimer *tickTimer_ = nullptr;
    QTimer *statsTimer_ = nullptr;
    SystemEvents *systemEvents_ = nullptr;
    SettingsWindowController *settingsWindow_ = nullptr;
    QString keysHolder_; // who holds the media keys, when they could not be taken and it is known
};

} // namespace velmora
