// The MPRIS players the app lists: every player with a current track but Spotify's (a source of
// its own), one per application, each a system track of its own ("system:<appID>"), read once per
// poll through an MprisService; and
// the commands for such a track, sent to that player's own service; tells `changed` when any
// player on the bus (Spotify's too) signals a change. Main thread only; never waits for a player.
#pragma once
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "base/Clock.h"
#include "core/MprisTracks.h"
#include "platform/MprisService.h"

namespace velmora {

class MprisPlayers : public QObject {
    Q_OBJECT
public:
    explicit MprisPlayers(std::shared_ptr<MprisService> service = systemMprisService(), Clock &clock = Clock::system(),
                          QObject *parent = nullptr);
    ~MprisPlayers() override;

    // Starts a read unless one is running; `done` runs on the main thread once the running read
    // has answered (at once when the service answers at once).
    void read(std::function<void()> done);
    // Forgets the last read (reading is switched off).
    void clear();

    // The players of the last read, in their order, one per application.
    const QList<MprisReading> &players() const { return players_; }
    // Their tracks, positions carried forward to now.
    QList<Track> tracks() const;
    // The player a track of the system source belongs to; none when no listed player has it.
    std::optional<MprisReading> playerFor(const Track &track) const;

    // Commands for the track's own player. False (nothing sent) when it has none here.
    bool command(const Track &track, const QString &method); // "PlayPause", "Next", "Previous"
    bool seek(const Track &track, double seconds);
    // Raises the player when it can be raised; false otherwise.
    bool raise(const Track &track);

signals:
    // A player signalled a change, or a player came or went: the next read asks them all.
    void changed();

private:
    void delivered(QList<MprisReading> readings);

    std::shared_ptr<MprisService> service_;
    int watch_;
    Clock &clock_;
    QList<MprisReading> players_;
    double readAt_ = 0;
    bool reading_ = false;
    quint64 generation_ = 0; // a read that started before clear() is not used
    QList<std::function<void()>> waiting_;
};

} // namespace velmora
