// The panel's owner: the notch panel, the sensor and the status item, their geometry, hover and
// repair, what they show of the playback it holds, and the settings window. It carries out what
// the hover machine decides and renders what the playback reports. Its operations are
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
#include "core/Media.h"
#include "core/NotchGeometry.h"
#include "core/PanelRepair.h"
#include "core/PanelMode.h"
#include "core/ReducedMotion.h"
#include "controller/Services.h"
#include "core/Switches.h"
#include "controller/SettingsWindowController.h"
#include "platform/HoverTicker.h"

namespace velmora {

class ArtworkCache;
class CollapsedView;
class MediaSources;
class MotionPreference;
class NotchPanel;
class NotchSensor;
class LikedSongs;
class Playback;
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
    AppDelegate(Settings &settings, Services services, const Clock &clock = Clock::system(), Switches switches = {});
    ~AppDelegate() override;

    // Launch and settings (AppDelegate.cpp).
    void launch();
    void applySettings();
    void buildStatusItem();
    void togglePin();
    // Shows the settings window: at its top, or with section "spotify" at the Spotify card.
    void openSettings(const QString &section = QString());
    // The running application was opened again (a second start): shows the settings window.
    void reopen();
    // The keyring refused to keep or remove the Spotify link: the Spotify card says so.
    void showSpotifyProblem(const QString &message);

    // What is playing, the poll cycle, the commands and the media keys.
    Playback &playback() { return *playback_; }

    // The like button (AppDelegateLiked.cpp): what Liked Songs knows of the shown song, and its toggle.
    void refreshLiked(const Track &t);
    void toggleLiked();
    const LikedSongs &likes() const { return *likes_; }
    // The last failed like, for the settings window's Spotify card to show in the error colour.
    QString spotifyError() const { return spotifyError_; }

    // Geometry and panel (AppDelegatePanel.cpp).
    std::optional<ScreenFacts> targetScreen() const;
    void buildPanel();
    void placePanel();
    void applyGlass(bool animated);
    // Shows the sensor where the hover setting wants it, or hides it.
    void placeSensor();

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

    // For the diagnostics (AppDelegateDiagnostics.cpp): the one-line state, and an open panel
    // forced into a stuck state ("drag": a seek drag whose release was lost; else pinned) with
    // its window gone, for the self-repair to mend.
    QString stateLine() const;
    void forceStuck(const QString &kind);
    // Stops the hover timer (the watchdog starts it again).
    void stopHoverTimer();

    // Rendering (AppDelegateRender.cpp).
    void render();
    void updateStripAndStack();
    void showPlayer(const QString &playerID);
    // The player strip's "All media" entry: the media stack.
    void showStack();

    // The right side: statistics and the launcher (AppDelegateRightSide.cpp).
    void refreshStats();

    // The settings window, created on first use (AppDelegateSettings.cpp).
    SettingsWindowController *settingsWindow();
    // The settings window when it exists; null before its first use.
    SettingsWindowController *settingsIfCreated() const { return settingsWindow_; }

    // Less motion (AppDelegateMotion.cpp): what the desktop's settings say decides whether the
    // panel slides, the title scrolls and the sound bars dance.
    void applyMotion(const MotionFacts &facts);
    bool reducedMotion() const { return reducedMotion_; }
    // An animation's length: `seconds`, or none with less motion.
    double motionTime(double seconds) const { return reducedMotion_ ? 0 : seconds; }

    // The pill around the notch (AppDelegatePill.cpp).
    void syncPill();
    void togglePill();
    void setPillHovered(bool hovered);

    // What the panel shows and where, for diagnostics and tests.
    const NotchGeometry &geometry() const { return geometry_; } // topInset, notchRect, behindNotchRect, fullFrame, pillFrame
    PanelMode panelMode() const { return panelMode_; }
    // Chooses the player or the stack for the next render.
    void setPanelMode(PanelMode mode) { panelMode_ = mode; }
    bool isExpanded() const { return isExpanded_; }
    NotchPanel *panel() const { return panel_; }
    RootView *root() const { return root_; }
    PlayerView *player() const { return player_; }
    CollapsedView *pill() const { return pill_; }
    const NotchSensor &sensor() const { return *sensor_; }
    // The hover timer's heartbeat: it samples every 30 ms but wakes the controller only while a
    // decision can change, so the last sample, not the last decision, says it is alive.
    double lastHoverCheck() const;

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
    HoverPrefs hoverPrefs() const;
    bool pillStays() const; // a track is shown and the pill is on
    void settingsChanged(const QStringList &keys);
    // Hands the readers' switches to the sources.
    void applySourceSwitches();
    void rePlace(const QString &reason);

    // A progress-bar drag whose release was lost is cleared (no button is held).
    void clearStuckDrag(unsigned pressedButtons);
    // The open panel's visibility check; false when it reset the panel.
    bool keepOpenPanelOnScreen();
    void unpin();
    void positionTick();
    void wirePlayerCommands();
    void wireLikes();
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

    // The services, owned by the composition root.
    MediaSources *sources_;
    ArtworkCache *art_;
    TabIcons *tabIcons_;
    SpotifyAccount *account_;
    StatsRefresher *stats_;
    MotionPreference *motion_;
    Playback *playback_ = nullptr;
    LikedSongs *likes_ = nullptr;

    PanelMode panelMode_ = PanelMode::player;
    QString spotifyError_;
    bool isExpanded_ = false;
    bool pinned_ = false;
    bool pillHovered_ = false;
    bool reducedMotion_ = false;
    double openedAt_ = -1e9; // the distant past
    NotchGeometry geometry_;
    HoverMachine hover_; // hoverStart, leaveStart
    PanelRepair repair_; // behindSince, hiddenSince, lastRefront

    NotchPanel *panel_ = nullptr;
    RootView *root_ = nullptr;
    PlayerView *player_ = nullptr;
    CollapsedView *pill_ = nullptr;
    std::unique_ptr<NotchSensor> sensor_;
    std::unique_ptr<StatusItem> statusItem_;

    Settings &settings_;
    const Clock &clock_;
    const Switches switches_;
    double primaryTop_ = 0;
    std::unique_ptr<HoverTicker> hoverTimer_;
    // Every hover ticker's heartbeat, for the watchdog's thread (never later than lastHoverCheck()).
    const std::shared_ptr<HoverTicker::Heartbeat> hoverHeartbeat_ = std::make_shared<HoverTicker::Heartbeat>(-1e9);
    std::unique_ptr<BackgroundTimer> watchdog_;
    double lastHoverDecision_;
    bool overPanel_ = false;   // the last pointer event on the panel was an enter or a motion
    bool overSensor_ = false;  // the same on the sensor
    QPointF lastEventPosition_; // Qt global coordinates of the last such event
    QTimer *hoverDeadline_ = nullptr;
    QTimer *tickTimer_ = nullptr;
    QTimer *statsTimer_ = nullptr;
    SystemEvents *systemEvents_ = nullptr;
    SettingsWindowController *settingsWindow_ = nullptr;
};

} // namespace velmora
