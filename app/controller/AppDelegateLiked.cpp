// AppDelegate: the like button of Spotify songs. Shows the cached Liked Songs state, looks it up
// once per song, and toggles it at once on screen, taking the change back when Spotify refuses.
// The account does the requests; this file only keeps the per-song state on the main thread.
#include "controller/AppDelegate.h"

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/Playback.h"
#include "views/PlayerView.h"

namespace velmora {

namespace {
// The shown value for a key: the cached state, none while unknown.
std::optional<bool> cached(const QHash<QString, bool> &cache, const QString &key)
{
    const auto it = cache.constFind(key);
    return it == cache.constEnd() ? std::nullopt : std::optional<bool>(*it);
}
} // namespace

void AppDelegate::refreshLiked(const Track &t)
{
    const QString key = t.key();
    if (player_)
        player_->setLiked(cached(likedCache_, key));
    const std::optional<QString> id = SpotifyAccount::trackID(t);
    if (likedCache_.contains(key) || likedPending_.contains(key) || !account_->isConnected() || !id)
        return;
    likedPending_.insert(key);
    account_->isLiked(*id, [self = QPointer(this), key](std::optional<bool> liked) {
        if (!self)
            return;
        self->likedPending_.remove(key);
        if (!liked)
            return; // nothing cached: the next render asks again
        self->likedCache_.insert(key, *liked);
        if (self->player_ && self->playback_->state().isTrack() && self->playback_->state().track().key() == key)
            self->player_->setLiked(*liked);
    });
}

void AppDelegate::toggleLiked()
{
    if (!playback_->state().isTrack())
        return;
    const Track t = playback_->state().track();
    const std::optional<QString> id = SpotifyAccount::trackID(t);
    if (!id)
        return;
    if (!account_->isConnected()) {
        openSettings(QStringLiteral("spotify"));
        return;
    }
    const QString key = t.key();
    const bool wanted = !cached(likedCache_, key).value_or(false);
    likedCache_.insert(key, wanted);
    if (player_)
        player_->setLiked(wanted);

    account_->setLiked(*id, wanted, [self = QPointer(this), key, wanted](std::optional<QString> message) {
        if (!self || !message)
            return;
        self->likedCache_.insert(key, !wanted);
        if (self->player_ && self->playback_->state().isTrack() && self->playback_->state().track().key() == key)
            self->player_->setLiked(!wanted);
        logLine(QStringLiteral("Liked Songs failed: %1").arg(*message));
        self->spotifyError_ = *message;
        self->openSettings(QStringLiteral("spotify"));
    });
}

std::optional<bool> AppDelegate::isLiked(const QString &key) const
{
    const auto found = likedCache_.constFind(key);
    return found == likedCache_.cend() ? std::nullopt : std::optional<bool>(*found);
}

} // namespace velmora
