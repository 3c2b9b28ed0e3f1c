// Liked Songs: the lookups and the toggle through the account.
#include "controller/LikedSongs.h"

#include <QPointer>

#include "account/SpotifyAccount.h"
#include "base/Log.h"

namespace velmora {

LikedSongs::LikedSongs(SpotifyAccount &account, QObject *parent) : QObject(parent), account_(account) {}

std::optional<bool> LikedSongs::isLiked(const QString &key) const
{
    // An empty result means not looked up yet, which callers must keep apart from a known false.
    const auto found = liked_.constFind(key);
    return found == liked_.cend() ? std::nullopt : std::optional<bool>(*found);
}

void LikedSongs::lookUp(const Track &track)
{
    const QString key = track.key();
    const std::optional<QString> id = spotifySongID(track);
    // The pending set keeps repeated renders of one track from sending a second request while the
    // first is open.
    if (liked_.contains(key) || pending_.contains(key) || !account_.isConnected() || !id)
        return;
    pending_.insert(key);
    account_.isLiked(*id, [self = QPointer(this), key](std::optional<bool> liked) {
        if (!self)
            return;
        // Cleared before the answer is examined, so a failed look-up does not block the next
        // attempt.
        self->pending_.remove(key);
        if (!liked)
            return; // nothing known: the next render asks again
        self->liked_.insert(key, *liked);
        emit self->known(key, *liked);
    });
}

void LikedSongs::toggle(const Track &track)
{
    const std::optional<QString> id = spotifySongID(track);
    if (!id || !account_.isConnected())
        return;
    const QString key = track.key();
    // An unknown state counts as not liked, so the first toggle likes the song.
    const bool wanted = !isLiked(key).value_or(false);
    // The new state is stored and announced before the account answers; a failure below puts the
    // opposite value back and announces that too.
    liked_.insert(key, wanted);
    emit known(key, wanted);

    account_.setLiked(*id, wanted, [self = QPointer(this), key, wanted](std::optional<QString> message) {
        // No message means success, and the value stored above stands.
        if (!self || !message)
            return;
        self->liked_.insert(key, !wanted);
        emit self->known(key, !wanted);
        logLine(QStringLiteral("Liked Songs failed: %1").arg(*message));
        emit self->failed(*message);
    });
}

} // namespace velmora
