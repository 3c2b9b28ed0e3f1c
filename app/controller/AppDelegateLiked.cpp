// AppDelegate: the like button of Spotify songs. Shows the cached Liked Songs state, looks it up
// once per song, and toggles it at once on screen, taking the change back when Spotify refuses.
// The account does the requests; this file only keeps the per-song state on the main thread.
#include "controller/AppDelegate.h"

#include "account/SpotifyAccount.h"
#include "base/Log.h"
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
    if (player)
        player->setLiked(cached(likedCache, key));
    const std::optional<QString> id = SpotifyAccount::trackID(t);
    if (likedCache.contains(key) || likedPending.contains(key) || !account->isConnected() || !id)
        return;
    likedPending.insert(key);
    account->isLiked(*id, [self = QPointer(this), key](std::optional<bool> liked) {
        if (!self)
            return;
        self->likedPending.remove(key);
        if (!liked)
            return; // nothing cached: the next render asks again
        self->likedCache.insert(key, *liked);
        if (self->player && self->state.isTrack() && self->state.track().key() == key)
            self->player->setLiked(*liked);
    });
}

void AppDelegate::toggleLiked()
{
    if (!state.isTrack())
        return;
    const Track t = state.track();
    const std::optional<QString> id = SpotifyAccount::trackID(t);
    if (!id)
        return;
    if (!account->isConnected()) {
        openSettings(QStringLiteral("spotify"));
        return;
    }
    const QString key = t.key();
    const bool wanted = !cached(likedCache, key).value_or(false);
    likedCache.insert(key, wanted);
    if (player)
        player->setLiked(wanted);

    account->setLiked(*id, wanted, [self = QPointer(this), key, wanted](std::optional<QString> message) {
        if (!self || !message)
            return;
        self->likedCache.insert(key, !wanted);
        if (self->player && self->state.isTrack() && self->state.track().key() == key)
            self->player->setLiked(!wanted);
        logLine(QStringLiteral("Liked Songs failed: %1").arg(*message));
        self->spotifyError = *message;
        self->openSettings(QStringLiteral("spotify"));
    });
}

} // namespace velmora
