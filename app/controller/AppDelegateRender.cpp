// AppDelegate: turns `state` into what the user sees. The player or a message, the artwork with
// its tint and thumbnail (a late image of an older track is dropped), the sound bars, the strip of
// players with their site names and tab icons, the media stack and the panel's height. Decides
// no message text or merge rule itself.
#include "controller/AppDelegate.h"

#include <cmath>

#include "core/PlaybackGuess.h"
#include "core/Settings.h"
#include "core/StateMessage.h"
#include "core/TrackMerge.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaSources.h"
#include "sources/SystemNowPlaying.h"
#include "sources/TabIcons.h"
#include "views/CollapsedView.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"
#include "views/Symbols.h"

namespace velmora {

namespace {

// The applications whose icons the diagnostic strip cycles through.
const QStringList &testStripBundles()
{
    static const QStringList bundles{
        QStringLiteral("com.spotify.client"), QStringLiteral("com.google.Chrome"), QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.apple.Music"),    QStringLiteral("org.videolan.vlc"),  QStringLiteral("com.apple.podcasts"),
        QStringLiteral("com.apple.TV"),       QStringLiteral("com.apple.QuickTimePlayerX"),
        QStringLiteral("com.apple.finder"),   QStringLiteral("com.apple.Notes")};
    return bundles;
}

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
    const QString app = SystemNowPlaying::appName(playerBundleID(t));
    if (const std::optional<QString> site = tabIcons.siteName(t))
        return *site + QStringLiteral(" · ") + app;
    return app;
}

} // namespace

void AppDelegate::render()
{
    if (!panel || !root || !player || !pill)
        return;
    if (state.isTrack()) {
        const Track t = state.track();
        const std::optional<QImage> cover = art->cached(t);
        player->show(t, cover.value_or(QImage()));
        refreshLiked(t);
        player->updatePosition(shownPosition(t, clock_.now() - lastPoll));
        pill->wave->setPlaying(t.isPlaying); // a changed value restarts the bars
        if (cover) {
            showArtwork(*cover);
        } else {
            pill->setThumb(QImage());
            root->setTint(std::nullopt);
            art->image(t, [self = QPointer(this), key = t.key()](QImage image) {
                if (image.isNull() || !self || !self->state.isTrack() || self->state.track().key() != key)
                    return; // nothing to show, or a late image of an older track
                self->player->show(self->state.track(), image);
                self->showArtwork(image);
            });
        }
    } else {
        const bool youtube = settings_.value(Settings::youtubeChrome) || settings_.value(Settings::youtubeSafari);
        const StateMessage message = stateMessage(state, youtube).value_or(StateMessage{});
        player->showMessage(message.title, message.detail, message.button);
        pill->wave->setPlaying(false); // the bars sink to rest and stop
        root->setTint(std::nullopt);
    }
    updateStripAndStack();
    syncPill();
    updateHoverInterest(); // the closed zone covers the pill only while a track shows
}

void AppDelegate::showArtwork(const QImage &image)
{
    pill->setThumb(image);
    root->setTint(art->colors(state.track().key(), image));
}

void AppDelegate::showPlayer(const QString &playerID)
{
    sources->setPreferredPlayer(playerID);
    panelMode = PanelMode::player;
    poll();
}

bool AppDelegate::fillTestStrip()
{
    bool isNumber = false;
    const int count = qEnvironmentVariable("VELMORA_TEST_STRIP").toInt(&isNumber);
    if (!isNumber || count < 0)
        return false; // not a whole number, or negative: the normal strip
    QList<PlayerStrip::Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        PlayerStrip::Entry e;
        e.playerID = QStringLiteral("t%1").arg(i);
        e.name = QStringLiteral("Test %1").arg(i);
        e.playing = i % 2 == 0;
        e.icon = SystemNowPlaying::appIcon(testStripBundles()[i % testStripBundles().size()]);
        entries << e;
    }
    player->strip->update(entries, QStringLiteral("t5"));
    return true;
}

void AppDelegate::updateStripAndStack()
{
    if (!player)
        return;
    if (fillTestStrip())
        return;
    const QList<Track> all = sources->allTracks();
    if (all.size() < 2 && panelMode == PanelMode::stack)
        panelMode = PanelMode::player; // the stack is only offered for two or more players

    QList<PlayerStrip::Entry> entries;
    entries.reserve(all.size());
    for (const Track &t : all) {
        PlayerStrip::Entry e;
        e.playerID = t.playerID();
        e.name = stripName(t, *tabIcons);
        e.icon = tabIcons->icon(t);
        if (e.icon.isNull())
            e.icon = SystemNowPlaying::appIcon(playerBundleID(t));
        if (e.icon.isNull())
            e.icon = fallbackIcon();
        e.playing = t.isPlaying;
        entries << e;
    }
    const QString selected = panelMode == PanelMode::stack ? QStringLiteral("stack")
                             : state.isTrack()              ? state.track().playerID()
                                                            : QString();
    player->strip->update(entries, selected);
    player->setMode(panelMode); // hides the body or the stack, and lays out

    if (panelMode == PanelMode::stack) {
        requestStackImages(all);
        player->stack->badgeFor = [self = QPointer(this)](const Track &t) {
            return self ? self->tabIcons->icon(t) : QImage();
        };
        player->stack->update(all, stackImages(all));
        player->relayout();
    }
    resizeForBody();
}

void AppDelegate::requestStackImages(const QList<Track> &all)
{
    for (const Track &t : all) {
        if (art->cached(t))
            continue;
        art->image(t, [self = QPointer(this)](QImage image) {
            if (image.isNull() || !self || self->panelMode != PanelMode::stack)
                return;
            const QList<Track> &now = self->sources->allTracks();
            self->player->stack->update(now, self->stackImages(now));
        });
    }
}

QHash<QString, QImage> AppDelegate::stackImages(const QList<Track> &all) const
{
    QHash<QString, QImage> images;
    for (const Track &t : all)
        if (const std::optional<QImage> cover = art->cached(t))
            images.insert(t.key(), *cover);
    return images;
}

double AppDelegate::bodyHeight() const
{
    return NotchGeometry::bodyHeight(panelMode == PanelMode::stack ? std::optional<int>(int(sources->allTracks().size()))
                                                                  : std::nullopt);
}

void AppDelegate::resizeForBody()
{
    const double h = bodyHeight();
    if (std::abs(geometry.fullFrame.height - geometry.topInset - h) <= 0.5)
        return;
    const auto screen = targetScreen();
    if (!screen)
        return; // the panel keeps its size
    const double width = NotchGeometry::panelWidth;
    geometry.fullFrame = {screen->frame.midX() - width / 2, screen->frame.maxY() - geometry.topInset - h, width,
                          h + geometry.topInset};
    root->fullSize = QSizeF(width, h + geometry.topInset);
    if (isExpanded)
        panel->animateFrame(geometry.fullFrame, 0.25, panelCurve());
    root->relayout();
    updateHoverInterest();
}

} // namespace velmora
