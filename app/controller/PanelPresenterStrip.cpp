// PanelPresenter: the strip of players with their site names and tab icons, the media stack of
// every player with its covers, and the choice between one player and the stack.
#include "controller/PanelPresenter.h"

#include "controller/AppDelegate.h"
#include "controller/Playback.h"
#include "core/TrackMerge.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaSources.h"
#include "sources/SystemNowPlaying.h"
#include "sources/TabIcons.h"
#include "views/PlayerView.h"
#include "views/Symbols.h"

namespace velmora {

namespace {

// The applications whose icons the diagnostic strip cycles through.
const QStringList &testStripBundles()
{
    // Built on the first call and shared after that. The order matters, because a test entry picks
    // its icon by its index in this list.
    static const QStringList bundles{
        QStringLiteral("com.spotify.client"), QStringLiteral("com.google.Chrome"), QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.apple.Music"),    QStringLiteral("org.videolan.vlc"),  QStringLiteral("com.apple.podcasts"),
        QStringLiteral("com.apple.TV"),       QStringLiteral("com.apple.QuickTimePlayerX"),
        QStringLiteral("com.apple.finder"),   QStringLiteral("com.apple.Notes")};
    return bundles;
}

// The last resort for a strip entry without a tab icon or application icon. The symbol is drawn
// once, on first use, and later calls return the same picture.
QImage fallbackIcon()
{
    static const QImage icon = symbolImage(QStringLiteral("music.note"), 40, SymbolWeight::regular, Qt::white, QSize(64, 64));
    return icon;
}

// "Spotify", the application's name, or a browser tab's site before it ("YouTube · Google Chrome").
QString stripName(const Track &t, TabIcons &tabIcons)
{
    if (t.source == MediaSource::spotify)
        return QStringLiteral("Spotify");
    // The site lookup may find nothing, for instance while a tab is not recognised; the entry then
    // carries the application's name alone.
    const QString app = SystemNowPlaying::appName(playerBundleID(t));
    if (const std::optional<QString> site = tabIcons.siteName(t))
        return *site + QStringLiteral(" · ") + app;
    return app;
}

} // namespace

// No poll is needed, since the stack is filled from the tracks the sources already hold. The
// choice may not survive the render: with fewer than two tracks, updateStripAndStack sets the mode
// back to the player.
void PanelPresenter::showStack()
{
    panelMode_ = PanelMode::stack;
    render();
}

// Doesn't render itself: the poll ends in Playback's changed signal, which leads to render. The
// mode and the preferred player are set first, because a poll that serves the fake track emits
// that signal before it returns.
void PanelPresenter::showPlayer(const QString &playerID)
{
    panelMode_ = PanelMode::player;
    playback_.choosePlayer(playerID);
    playback_.poll();
}

// True means the strip has been filled and the caller must stop, so the sources' real tracks don't
// replace the test entries.
bool PanelPresenter::fillTestStrip()
{
    if (!switches_.sampleTabs)
        return false; // the normal strip
    const int count = *switches_.sampleTabs;
    QList<PlayerStrip::Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        PlayerStrip::Entry e;
        e.playerID = QStringLiteral("t%1").arg(i);
        e.name = QStringLiteral("Test %1").arg(i);
        e.playing = i % 2 == 0;
        // The remainder wraps round the ten applications: entry 9 takes the last one and entry 10
        // starts again with the first.
        e.icon = SystemNowPlaying::appIcon(testStripBundles()[i % testStripBundles().size()]);
        entries << e;
    }
    // The sixth entry is marked as selected, so the mark shows only with a count of six or more.
    panel_.player()->strip->update(entries, QStringLiteral("t5"));
    return true;
}

void PanelPresenter::updateStripAndStack()
{
    PlayerView *player = panel_.player();
    if (!player)
        return;
    if (fillTestStrip())
        return;
    const QList<Track> all = services_.sources->allTracks();
    // Comes before the selection, the mode and the row count are worked out, as all three read
    // panelMode_. If one of two players quits while the stack is open, the same pass goes back to
    // the player view.
    if (all.size() < 2 && panelMode_ == PanelMode::stack)
        panelMode_ = PanelMode::player; // the stack is only offered for two or more players

    QList<PlayerStrip::Entry> entries;
    entries.reserve(all.size());
    for (const Track &t : all) {
        PlayerStrip::Entry e;
        e.playerID = t.playerID();
        e.name = stripName(t, *services_.tabIcons);
        // Icons are tried from the most specific to the most general: the tab's own, the
        // application's, then the music note.
        e.icon = services_.tabIcons->icon(t);
        if (e.icon.isNull())
            e.icon = SystemNowPlaying::appIcon(playerBundleID(t));
        if (e.icon.isNull())
            e.icon = fallbackIcon();
        e.playing = t.isPlaying;
        entries << e;
    }
    // An empty selection means that neither the stack nor a track is shown, so no player's entry
    // matches.
    const QString selected = panelMode_ == PanelMode::stack ? QStringLiteral("stack")
                             : playback_.state().isTrack()              ? playback_.state().track().playerID()
                                                            : QString();
    player->strip->update(entries, selected);
    player->setMode(panelMode_); // hides the body or the stack, and lays out

    if (panelMode_ == PanelMode::stack) {
        // Missing covers are requested first, then the rows are drawn with those already cached.
        // Later arrivals redraw the stack from their own callbacks.
        requestStackImages(all);
        // The view keeps this function, so it holds a guarded pointer and gives an empty image
        // once the presenter is gone.
        player->stack->badgeFor = [self = QPointer(this)](const Track &t) {
            return self ? self->services_.tabIcons->icon(t) : QImage();
        };
        player->stack->update(all, stackImages(all));
        player->relayout();
    }
    // Three tracks in the stack give 3; in player mode the panel gets no count, which also clears
    // an earlier one.
    panel_.setStackRows(panelMode_ == PanelMode::stack ? std::optional<int>(int(all.size())) : std::nullopt);
}

void PanelPresenter::requestStackImages(const QList<Track> &all)
{
    for (const Track &t : all) {
        if (services_.art->cached(t))
            continue;
        services_.art->image(t, [self = QPointer(this)](QImage image) {
            if (image.isNull() || !self || self->panelMode_ != PanelMode::stack)
                return;
            // The tracks are read again, since players may have come or gone during the download.
            // The image received is only tested for null; the covers shown come from the cache.
            const QList<Track> &now = self->services_.sources->allTracks();
            self->panel_.player()->stack->update(now, self->stackImages(now));
        });
    }
}

QHash<QString, QImage> PanelPresenter::stackImages(const QList<Track> &all) const
{
    // A track without a cached cover gets no entry, rather than an empty image.
    QHash<QString, QImage> images;
    for (const Track &t : all)
        if (const std::optional<QImage> cover = services_.art->cached(t))
            images.insert(t.key(), *cover);
    return images;
}

} // namespace velmora
