// Liked Songs, song by song: whether each is in the library (looked up once per song, forgotten
// when the account changes) and the toggle, shown at once and taken back when Spotify refuses.
// The account does the requests; this keeps the per-song state on the main thread.
#pragma once
#include <QHash>
#include <QObject>
#include <QSet>
#include <optional>

#include "core/Media.h"

namespace velmora {

class SpotifyAccount;

class LikedSongs : public QObject {
    Q_OBJECT
public:
    explicit LikedSongs(SpotifyAccount &account, QObject *parent = nullptr);

    // In Liked Songs, by track key: none while unknown.
    std::optional<bool> isLiked(const QString &key) const;
    int knownCount() const { return int(liked_.size()); }
    bool lookupsPending() const { return !pending_.isEmpty(); }

    // Looks a Spotify song up once, while the account is connected.
    void lookUp(const Track &track);
    // Adds the song to Liked Songs or takes it out. Needs a connected account and a Spotify song.
    void toggle(const Track &track);
    // The account changed: every known state is forgotten.
    void forget() { liked_.clear(); }

signals:
    // What the like button should show for `key` now.
    void known(const QString &key, bool liked);
    // Spotify refused a toggle (already taken back); the message is for the user.
    void failed(const QString &message);

private:
    SpotifyAccount &account_;
    QHash<QString, bool> liked_;
    QSet<QString> pending_; // track keys whose lookup is in flight
};

} // namespace velmora
