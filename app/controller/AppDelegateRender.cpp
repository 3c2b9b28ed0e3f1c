// AppDelegate: turns `state` into what the user sees. The player or a message, the artwork with
// its tint and thumbnail (a late image of an older track is dropped), the sound bars, the strip of
// players with their site names and tab icons, the media stack and the panel's height. Decides
// no message text or merge rule itself.
#include "controller/AppDelegate.h"

#include <cmath>

#include "controller/Playback.h"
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
    // Built once, on first use, and shared by later calls.
    static const QStringList bundles{
        QStringLiteral("com.spotify.client"), QStringLiteral("com.google.Chrome"), QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.apple.Music"),    QStringLiteral("org.videolan.vlc"),  QStringLiteral("com.apple.podcasts"),
        QStringLiteral("com.apple.TV"),       QStringLiteral("com.apple.QuickTimePlayerX"),
        QStringLiteral("com.apple.finder"),   QStringLiteral("com.apple.Notes")};
    return bundles;
}

// Last resort of the strip's icon chain, for a player with neither a tab icon nor an application
// icon. It is drawn once and reused.
QImage fallbackIcon()
{
    static const QImage icon = symbolImage(QStringLiteral("music.note"), 40, SymbolWeight::regular, Qt::white, QSize(64, 64));
    return icon;
}

// "Spotify", the application's name, or a browser tab's site before it ("YouTube · Google Chrome").
QString stripName(const Track &t, TabIcons &tabIcons_)
{
    if (t.source == MediaSource::spotify)
        return QStringLiteral("Spotify");
    const QString app = SystemNowPlaying::appName(playerBundleID(t));
    if (const std::optional<QString> site = tabIcons_.siteName(t))
        return *site + QStringLiteral(" · ") + app;
    return app;
}

} // namespace

// Rebuilds the views from the playback state and can be called at any time: before the views exist
// it does nothing. The track or message comes first, then the strip and stack, which may change
// the panel's mode and height, and last the pill.
void AppDelegate::render()
{
    if (!panel_ || !root_ || !player_ || !pill_)
        return;
    if (playback_->state().isTrack()) {
        const Track t = playback_->state().track();
        const std::optional<QImage> cover = art_->cached(t);
        player_->show(t, cover.value_or(QImage()));
        refreshLiked(t);
        // Adds the time since the last poll to the reckoning, as positionTick does, so a render
        // between two polls does not throw the position back to the polled value.
        player_->updatePosition(shownPosition(t, clock_.now() - playback_->lastPoll()));
        pill_->wave->setPlaying(t.isPlaying); // a changed value restarts the bars
        pill_->setNowPlaying(t);
        if (cover) {
            showArtwork(*cover);
        } else {
            // Clears the previous track's thumbnail and tint, which would otherwise stay beside
            // the new title until the image arrives, or for good if none does.
            pill_->setThumb(QImage());
            root_->setTint(std::nullopt);
            art_->image(t, [self = QPointer(this), key = t.key()](QImage image) {
                if (image.isNull() || !self || !self->playback_->state().isTrack() || self->playback_->state().track().key() != key)
                    return; // nothing to show, or a late image of an older track
                // Takes the track from the state again rather than the one captured at the
                // request: the key is the same, but details such as playing or paused may have
                // changed while the image loaded.
                self->player_->show(self->playback_->state().track(), image);
                self->showArtwork(image);
            });
        }
    } else {
        // One browser with YouTube switched on is enough for the message to take it into account.
        const bool youtube = settings_.value(Settings::youtubeChrome) || settings_.value(Settings::youtubeSafari);
        const StateMessage message = stateMessage(playback_->state(), youtube).value_or(StateMessage{});
        player_->showMessage(message.title, message.detail, message.button);
        pill_->wave->setPlaying(false); // the bars sink to rest and stop
        pill_->setNowPlaying(std::nullopt);
        root_->setTint(std::nullopt);
    }
    updateStripAndStack();
    syncPill();
    updateHoverInterest(); // the closed zone covers the pill only while a track shows
}

// The mode is a wish: the render drops it again in updateStripAndStack when fewer than two players
// are left.
void AppDelegate::showStack()
{
    panelMode_ = PanelMode::stack;
    render();
}

void AppDelegate::positionTick()
{
    const PlayerState &state = playback_->state();
    if (!isExpanded_ || !state.isTrack() || !player_)
        return;
    player_->updatePosition(shownPosition(state.track(), clock_.now() - playback_->lastPoll()));
}

// Needs a track in the state, since the tint is looked up by its key; both callers have checked
// that.
void AppDelegate::showArtwork(const QImage &image)
{
    pill_->setThumb(image);
    root_->setTint(art_->colors(playback_->state().track().key(), image));
}

// Leaves the stack before polling, so a render that follows shows the single player's body and
// marks that player in the strip.
void AppDelegate::showPlayer(const QString &playerID)
{
    panelMode_ = PanelMode::player;
    playback_->choosePlayer(playerID);
    playback_->poll();
}

// True means the strip is filled with samples and updateStripAndStack stops there, leaving mode,
// stack and height as they are.
bool AppDelegate::fillTestStrip()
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
        // The remainder wraps round the ten bundles, so entry 10 gets the icon of entry 0 again.
        e.icon = SystemNowPlaying::appIcon(testStripBundles()[i % testStripBundles().size()]);
        entries << e;
    }
    // Marks the sixth entry as selected; with a count below six no entry has that ID.
    player_->strip->update(entries, QStringLiteral("t5"));
    return true;
}

void AppDelegate::updateStripAndStack()
{
    if (!player_)
        return;
    if (fillTestStrip())
        return;
    const QList<Track> all = sources_->allTracks();
    if (all.size() < 2 && panelMode_ == PanelMode::stack)
        panelMode_ = PanelMode::player; // the stack is only offered for two or more players

    QList<PlayerStrip::Entry> entries;
    entries.reserve(all.size());
    for (const Track &t : all) {
        PlayerStrip::Entry e;
        e.playerID = t.playerID();
        e.name = stripName(t, *tabIcons_);
        e.icon = tabIcons_->icon(t);
        // Falls back in steps, from the tab's own icon to the application's and then to the music
        // note, so an entry is not left blank for want of the first two.
        if (e.icon.isNull())
            e.icon = SystemNowPlaying::appIcon(playerBundleID(t));
        if (e.icon.isNull())
            e.icon = fallbackIcon();
        e.playing = t.isPlaying;
        entries << e;
    }
    // The word "stack" stands in for a player ID while the stack shows; with neither stack nor
    // track the selection is empty.
    const QString selected = panelMode_ == PanelMode::stack ? QStringLiteral("stack")
                             : playback_->state().isTrack()              ? playback_->state().track().playerID()
                                                            : QString();
    player_->strip->update(entries, selected);
    player_->setMode(panelMode_); // hides the body or the stack, and lays out

    // Covers already cached go in with this update; missing ones are requested here and fill in
    // through a further update as each arrives.
    if (panelMode_ == PanelMode::stack) {
        requestStackImages(all);
        player_->stack->badgeFor = [self = QPointer(this)](const Track &t) {
            return self ? self->tabIcons_->icon(t) : QImage();
        };
        player_->stack->update(all, stackImages(all));
        player_->relayout();
    }
    // Comes last because the height depends on the mode, which may have fallen back to the player
    // above.
    resizeForBody();
}

void AppDelegate::requestStackImages(const QList<Track> &all)
{
    for (const Track &t : all) {
        if (art_->cached(t))
            continue;
        art_->image(t, [self = QPointer(this)](QImage image) {
            if (image.isNull() || !self || self->panelMode_ != PanelMode::stack)
                return;
            // Reads the list afresh, as players may have come or gone since the request; the new
            // image is then picked up from the cache.
            const QList<Track> &now = self->sources_->allTracks();
            self->player_->stack->update(now, self->stackImages(now));
        });
    }
}

// Keyed by track key; a track whose cover is not cached yet has no entry.
QHash<QString, QImage> AppDelegate::stackImages(const QList<Track> &all) const
{
    QHash<QString, QImage> images;
    for (const Track &t : all)
        if (const std::optional<QImage> cover = art_->cached(t))
            images.insert(t.key(), *cover);
    return images;
}

// The stack's height follows its number of rows; without a row count the result is the single
// player's height.
double AppDelegate::bodyHeight() const
{
    return NotchGeometry::bodyHeight(panelMode_ == PanelMode::stack ? std::optional<int>(int(sources_->allTracks().size()))
                                                                  : std::nullopt);
}

void AppDelegate::resizeForBody()
{
    const double h = bodyHeight();
    // The full frame's height less the top inset is the present body height. A difference of half
    // a unit or less is ignored, so repeated renders do not restart the animation.
    if (std::abs(geometry_.fullFrame.height - geometry_.topInset - h) <= 0.5)
        return;
    const auto screen = targetScreen();
    if (!screen)
        return; // the panel keeps its size
    const double width = NotchGeometry::panelWidth;
    // Centred on the screen with y as the lower edge, so the top stays put while the body grows
    // downwards. With a screen top of 1080, an inset of 32 and a body of 200, y is 848 and the
    // height 232, which reaches 1080 again.
    geometry_.fullFrame = {screen->frame.midX() - width / 2, screen->frame.maxY() - geometry_.topInset - h, width,
                          h + geometry_.topInset};
    root_->fullSize = QSizeF(width, h + geometry_.topInset);
    // A closed panel just keeps the new frame in the geometry, and expand animates to it later.
    if (isExpanded_)
        panel_->animateFrame(geometry_.fullFrame, motionTime(0.25), panelCurve());
    root_->relayout();
    updateHoverInterest();
}

} // namespace velmora
