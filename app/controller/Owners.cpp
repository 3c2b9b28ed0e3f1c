// Owners: who tells whom. Each connection carries one fact from the owner that knows it to the
// owners that act on it.
#include "controller/Owners.h"

#include "account/SpotifyAccount.h"
#include "controller/StatsRefresher.h"
#include "core/Settings.h"
#include "sources/MediaSources.h"
#include "sources/TabIcons.h"

namespace velmora {

Owners::Owners(Settings &settings, Services services, const Clock &clock, Switches switches)
    : playback(settings, *services.sources, *services.mediaKeys, clock, switches),
      likes(*services.account),
      panel(settings, playback, *services.display, services.motion, clock, switches),
      presenter(settings, playback, likes, panel, services, clock, switches),
      tray(settings, playback, *services.account),
      services_(services)
{
    connectOwners(settings, services);
}

void Owners::connectOwners(Settings &settings, const Services &services)
{
    // What plays: the presenter shows it, the panel's pill and hover zone follow what is shown.
    QObject::connect(&playback, &Playback::changed, &presenter, &PanelPresenter::render);
    QObject::connect(&presenter, &PanelPresenter::rendered, &panel, &AppDelegate::contentChanged);
    QObject::connect(services.tabIcons, &TabIcons::learned, &presenter, &PanelPresenter::updateStripAndStack);
    QObject::connect(services.stats, &StatsRefresher::snapshotTaken, &presenter, &PanelPresenter::showSnapshot);

    // The open state: polls come faster while open; the presenter starts and stops what the
    // open panel shows.
    QObject::connect(&panel, &AppDelegate::opened, &playback, [this] { playback.setPanelOpen(true); });
    QObject::connect(&panel, &AppDelegate::opened, &presenter, &PanelPresenter::panelOpened);
    QObject::connect(&panel, &AppDelegate::closed, &playback, [this] { playback.setPanelOpen(false); });
    QObject::connect(&panel, &AppDelegate::closed, &presenter, &PanelPresenter::panelClosed);
    QObject::connect(&panel, &AppDelegate::pinChanged, &tray, &TrayMenu::showPinned);
    QObject::connect(&tray, &TrayMenu::pinToggled, &panel, &AppDelegate::togglePin);

    // Liked Songs and the Spotify account.
    QObject::connect(&likes, &LikedSongs::known, &presenter, &PanelPresenter::showLiked);
    QObject::connect(&likes, &LikedSongs::failed, &tray, &TrayMenu::showLikeFailure);
    QObject::connect(&presenter, &PanelPresenter::settingsWanted, &tray, [this](const QString &section) {
        tray.openSettings(section);
    });
    QObject::connect(services.account, &SpotifyAccount::linkChanged, &presenter, [this] {
        likes.forget();
        presenter.render();
        tray.refreshSettingsWindow(); // its Spotify card shows the link
    });
    QObject::connect(services.account, &SpotifyAccount::keyringProblem, &tray, &TrayMenu::showSpotifyProblem);
    QObject::connect(&playback, &Playback::keysHolderFound, &tray, &TrayMenu::refreshSettingsWindow);

    // The readers' switches and the media keys follow the preferences.
    const auto applySources = [this, &settings] {
        services_.sources->setSwitches({settings.value(Settings::youtubeChrome), settings.value(Settings::youtubeSafari),
                                        settings.value(Settings::systemNowPlaying)});
    };
    applySources();
    QObject::connect(&settings, &Settings::changed, &playback, [this, applySources](const QStringList &keys) {
        applySources();
        const bool accountOnly = std::all_of(keys.cbegin(), keys.cend(), [](const QString &key) {
            return key.startsWith(QLatin1String("spotify"));
        });
        if (!accountOnly && panel.panel()) {
            playback.applyMediaKeys(); // on Linux the process may always watch the keyboard: no permission prompt
            playback.schedulePoll(0.1);
        }
    });
}

void Owners::build()
{
    panel.buildPanel();
    presenter.attach();
    tray.start();
    playback.applyMediaKeys();
    playback.schedulePoll(0.1);
}

void Owners::launch()
{
    build();
    panel.launch();
    services_.stats->takeBaseline(); // the first sample shown then has a processor reference
    playback.schedulePoll(0.1);
}

} // namespace velmora
