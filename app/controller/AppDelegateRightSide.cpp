// AppDelegate: the open panel's right column. Statistics sampled off the main thread every 2 s
// while the panel is open (at most one sample in flight), and the preferences that choose between
// statistics, launcher and nothing. Never samples while the panel is closed.
#include "controller/AppDelegate.h"

#include "controller/StatsRefresher.h"
#include "core/Settings.h"
#include "views/PlayerView.h"

namespace velmora {

void AppDelegate::refreshStats()
{
    if (stats_)
        stats_->refreshStats();
}

void AppDelegate::startStatsTimer()
{
    stopStatsTimer();
    statsTimer_ = new QTimer(this);
    statsTimer_->setInterval(2000);
    connect(statsTimer_, &QTimer::timeout, this, &AppDelegate::refreshStats);
    statsTimer_->start();
}

void AppDelegate::stopStatsTimer()
{
    delete statsTimer_;
    statsTimer_ = nullptr;
}

void AppDelegate::applyRightSide()
{
    if (!player_)
        return;
    player_->setRightSide(settings_.value(Settings::rightSide)); // rows only for "stats", launcher only for "apps"
    player_->apps->paths = settings_.value(Settings::apps);
    player_->apps->rebuild();
    player_->setPillShown(settings_.value(Settings::showPill));
}

} // namespace velmora
