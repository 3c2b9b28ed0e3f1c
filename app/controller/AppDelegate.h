// The panel: the notch panel, the sensor and the pill, their geometry and placement, and the
// panel's open state (open, closed, pinned), which it alone writes: the hover opens and closes it,
// the watchdog and the repair keep it honest, and `collapse` is the one way it closes. It carries
// out what the hover and repair rules of core/ decide; what the panel shows is the presenter's.
// Its operations are split by concern over the AppDelegate*.cpp files.
#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

#include "base/BackgroundTimer.h"
#include "base/Clock.h"
#include "core/HoverMachine.h"
#include "core/NotchGeometry.h"
#include "core/PanelRepair.h"
#include "core/PanelVerb.h"
#include "core/ReducedMotion.h"
#include "core/ScreenCover.h"
#include "core/Switches.h"
#include "platform/HoverTicker.h"
#include "platform/Pointer.h"

namespace velmora {

class CollapsedView;
class DisplayBackend;
class MotionPreference;
class NotchPanel;
class NotchSensor;
class PanelKeyboard;
class Playback;
class PlayerView;
class RootView;
class Settings;
class SystemEvents;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(Settings &settings, const Playback &playback, DisplayBackend &display, MotionPreference *motion,
                const Clock &clock = Clock::system(), Switches switches = {}, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Builds the views, places them over the notch and watches what may cover its screen (full
    // screen, lockers); the presenter fills them afterwards.
    void buildPanel();
    // Watches the screens, the pointer and the system's events, and starts the hover timer and
    // the watchdog (after buildPanel).
    void launch();

    // Geometry and placement (AppDelegatePanel.cpp).
    void placePanel();
    // The open panel's body: the media stack's rows, or none for the player.
    void setStackRows(std::optional<int> rows);
    const NotchGeometry &geometry() const { return geometry_; } // topInset, notchRect, behindNotchRect, fullFrame, pillFrame

    // The open state (AppDelegateOpen.cpp). `collapse` is the one way the panel closes: with
    // its animation, or at once (a panel nobody can see is reset without one).
    enum class Close { animated, atOnce };
    void expand();
    void collapse(Close how = Close::animated);
    void togglePin();
    bool isExpanded() const { return isExpanded_; }

    // The keyboard (AppDelegateKeyboard.cpp): `velmora --panel` opens the panel for the keyboard.
    // It holds the keyboard, and stays open wherever the pointer is, until Escape, the verb
    // again, a click outside, the focus going to another window, or the pointer coming in and
    // leaving as usual; closing hands the keyboard back.
    void panelVerb(PanelVerb verb);
    bool keyboardOpened() const { return keyboardOpened_; }
    // The panel's focus and keys; null until the keyboard first opened the panel.
    PanelKeyboard *keyboard() const { return keys_; }

    // What the panel shows changed (a track came or went): the pill and the hover's zone follow.
    void contentChanged();

    // Stops the hover timer (the watchdog starts it again).
    void stopHoverTimer();
    // Self-repair (AppDelegateWatchdog.cpp): one beat of the watchdog.
    void watchdogTick();

    // For the diagnostics (AppDelegateDiagnostics.cpp): the one-line state, and an open panel
    // forced into a stuck state ("drag": a seek drag whose release was lost; else pinned) with
    // its window gone, for the self-repair to mend.
    QString stateLine() const;
    void forceStuck(const QString &kind);

    // Less motion (AppDelegateMotion.cpp): what the desktop's settings say decides whether the
    // panel slides, the title scrolls and the sound bars dance.
    void applyMotion(const MotionFacts &facts);
    bool reducedMotion() const { return reducedMotion_; }

    // Full screen and lockers (AppDelegateFullScreen.cpp): whether the panel stands aside on its
    // screen now (nothing of it shows or takes input there).
    ScreenCover::Aside aside() const { return aside_; }

    NotchPanel *panel() const { return panel_; }
    RootView *root() const { return root_; }
    PlayerView *player() const { return player_; }
    CollapsedView *pill() const { return pill_; }
    const NotchSensor &sensor() const { return *sensor_; }

signals:
    // The panel opened, or closed over `closeSeconds` (0: at once).
    void opened();
    void closed(double closeSeconds);
    void pinChanged(bool pinned);

private:
    std::optional<ScreenFacts> targetScreen() const;
    // The hover timer's heartbeat: it samples every 30 ms but wakes the controller only while a
    // decision can change, so the last sample, not the last decision, says it is alive.
    double lastHoverCheck() const;
    void settingsChanged(const QStringList &keys);
    void applySettings();
    void rePlace(const QString &reason);
    void watchScreens();
    // An animation's length: `seconds`, or none with less motion.
    double motionTime(double seconds) const { return reducedMotion_ ? 0 : seconds; }
    void applyGlass(bool animated);
    // Shows the sensor where the hover setting wants it, or hides it.
    void placeSensor();
    void setPinned(bool pinned);
    // The one write of the open state.
    void setExpanded(bool expanded);
    // The one write of the keyboard-opened state: takes the keyboard or hands it back.
    void setKeyboardOpened(bool opened);

    // Full screen and lockers (AppDelegateFullScreen.cpp).
    void watchCovers();
    // The display's covers, the target screen or the setting changed: judge them again.
    void coversChanged();
    bool hideOverFullScreen() const;
    // The one write of `aside_`: steps aside (closing at once for a full-screen window, which ends
    // the pin; keeping the open state and the pin for a shield) or comes back.
    void setAside(ScreenCover::Aside aside);

    // Hover (AppDelegateHover.cpp).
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
    void startHoverTimer();
    void decideHover(const Pointer::Sample &sample);
    void sensorEntered();
    // Tells the hover timer which samples can change a decision.
    void updateHoverInterest();
    HoverPrefs hoverPrefs() const;
    bool showingTrack() const;
    bool isDragging() const;

    // Self-repair (AppDelegateWatchdog.cpp).
    void startWatchdog();
    void repairIfStuck(Point p);
    // A progress-bar drag whose release was lost is cleared (no button is held).
    void clearStuckDrag(unsigned pressedButtons);
    // The open panel's visibility check; false when it reset the panel.
    bool keepOpenPanelOnScreen();
    // The windows that cover the open panel, for the log.
    QString windowsAbove() const;

    // The pill (AppDelegatePill.cpp).
    bool pillStays() const; // a track is shown and the pill is on
    void syncPill();
    void setPillHovered(bool hovered);

    Settings &settings_;
    const Playback &playback_;
    DisplayBackend &display_;
    MotionPreference *motion_;
    const Clock &clock_;
    const Switches switches_;

    bool isExpanded_ = false;
    bool pinned_ = false;
    bool pillHovered_ = false;
    bool reducedMotion_ = false;
    ScreenCover::Aside aside_ = ScreenCover::Aside::none;
    bool keyboardOpened_ = false;
    PanelKeyboard *keys_ = nullptr;
    double openedAt_ = -1e9; // the distant past
    std::optional<int> stackRows_;
    NotchGeometry geometry_;
    HoverMachine hover_; // hoverStart, leaveStart
    PanelRepair repair_; // behindSince, hiddenSince, lastRefront

    NotchPanel *panel_ = nullptr;
    RootView *root_ = nullptr;
    PlayerView *player_ = nullptr;
    CollapsedView *pill_ = nullptr;
    std::unique_ptr<NotchSensor> sensor_;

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
    SystemEvents *systemEvents_ = nullptr;
};

} // namespace velmora
