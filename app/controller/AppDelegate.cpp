// AppDelegate: construction, the launch sequence, the preferences the panel's windows follow, the
// pin, and re-placing the panel after system events and screen changes.
#include "controller/AppDelegate.h"

#include <QGuiApplication>
#include <QScreen>

#include "base/Log.h"
#include "core/Settings.h"
#include "platform/DisplayBackend.h"
#include "platform/MotionPreference.h"
#include "platform/SystemEvents.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"

namespace velmora {

AppDelegate::AppDelegate(Settings &settings, const Playback &playback, DisplayBackend &display, MotionPreference *motion,
                         const Clock &clock, Switches switches, QObject *parent)
    : QObject(parent), settings_(settings), playback_(playback), display_(display), motion_(motion), clock_(clock),
      switches_(std::move(switches)), hover_(clock), repair_(clock), sensor_(std::make_unique<NotchSensor>(display)),
      lastHoverDecision_(clock.now())
{
    connect(&settings_, &Settings::changed, this, &AppDelegate::settingsChanged);
}

AppDelegate::~AppDelegate() { delete panel_; }

void AppDelegate::settingsChanged(const QStringList &keys)
{
    if (!panel_)
        return; // before the panel exists, its build applies them
    applySettings();
    if (keys.contains(QLatin1String(Settings::screen.name)))
        placePanel();
    if (keys.contains(QLatin1String(Settings::fullScreenBehaviour.name))) {
        display_.setAboveFullScreen(!hideOverFullScreen());
        coversChanged();
    }
}

void AppDelegate::applySettings()
{
    placeSensor();
    updateHoverInterest();
    applyGlass(false);
    if (!settings_.value(Settings::showPill) && !isExpanded_)
        panel_->hide();
    syncPill();
}

void AppDelegate::launch()
{
    watchScreens();
    // Linux has no app nap to hold off. Our windows' own pointer events drive the hover while the
    // pointer is over them; elsewhere the 30 ms hover timer samples it where X11 can.
    watchPointer();
    startHoverTimer();
    startWatchdog();
    systemEvents_ = new SystemEvents(this);
    connect(systemEvents_, &SystemEvents::happened, this, &AppDelegate::rePlace);
    if (motion_) {
        connect(motion_, &MotionPreference::read, this, &AppDelegate::applyMotion);
        motion_->start();
    }
}

void AppDelegate::watchScreens()
{
    const auto watchScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &AppDelegate::placePanel);
        connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::placePanel);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen *screen) {
        watchScreen(screen);
        placePanel();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &AppDelegate::placePanel, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &AppDelegate::placePanel);
}

void AppDelegate::togglePin()
{
    if (aside_ != ScreenCover::Aside::none)
        return; // nothing of the panel shows on this screen now
    setPinned(!pinned_);
    if (pinned_)
        expand();
    else
        collapse();
}

void AppDelegate::setPinned(bool pinned)
{
    if (pinned_ == pinned)
        return;
    pinned_ = pinned;
    emit pinChanged(pinned_);
}

void AppDelegate::rePlace(const QString &reason)
{
    logLine(QStringLiteral("Notch: %1 -> re-placing").arg(reason));
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
        panel_->showOnTop();
    }
    placePanel();
    startHoverTimer();
}

} // namespace velmora
