// AppDelegate: the like button of Spotify songs, showing what Liked Songs knows of the shown song.
#include "controller/AppDelegate.h"

#include "account/SpotifyAccount.h"
#include "controller/LikedSongs.h"
#include "controller/Playback.h"
#include "views/PlayerView.h"

namespace velmora {

void AppDelegate::wireLikes()
{
    // An answer can arrive after the song has changed, so the key must match before the button is
    // touched.
    connect(likes_, &LikedSongs::known, this, [this](const QString &key, bool liked) {
        const PlayerState &state = playback_->state();
        if (player_ && state.isTrack() && state.track().key() == key)
            player_->setLiked(liked);
    });
    connect(likes_, &LikedSongs::failed, this, [this](const QString &message) {
        spotifyError_ = message;
        openSettings(QStringLiteral("spotify"));
    });
}

void AppDelegate::refreshLiked(const Track &t)
{
    // Set on each call, so the button does not keep the previous song's state while the lookup
    // runs.
    if (player_)
        player_->setLiked(likes_->isLiked(t.key()));
    likes_->lookUp(t);
}

void AppDelegate::toggleLiked()
{
    // isTrack() is tested before track() is read; a track without a Spotify song ID has nothing to
    // like.
    if (!playback_->state().isTrack() || !spotifySongID(playback_->state().track()))
        return;
    if (!account_->isConnected())
        openSettings(QStringLiteral("spotify"));
    else
        likes_->toggle(playback_->state().track());
}

} // namespace velmora
