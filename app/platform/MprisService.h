// The seam between the MPRIS players' reader and the players: one read of every player, the
// commands sent to one player by its bus name, and the watchers told when a player signals a
// change. The Linux side (platform/linux/QtMprisService) speaks Qt DBus on a queue of its own;
// tests hand the reader a fake.
#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "core/MprisTracks.h"

namespace velmora {

class MprisService {
public:
    virtual ~MprisService() = default;

    // Reads every player (Spotify's too, but not playerctld's mirror). A player that does not
    // answer within the bound is left out. `done` runs once, on any thread. Returns at once.
    virtual void read(std::function<void(QList<MprisReading>)> done) = 0;

    // "PlayPause", "Next", "Previous" or "Raise" to the player at `busName`. Returns at once;
    // failures are ignored.
    virtual void call(const QString &busName, const QString &method) = 0;
    // Moves the player's current track to `seconds`. Returns at once.
    virtual void setPosition(const QString &busName, double seconds) = 0;

    // `changed` runs on the service's own thread (the main thread) whenever a player signals a
    // change of its state, track or position, or a player comes or goes. Returns the watch's
    // number for `unwatch`.
    int watch(std::function<void()> changed)
    {
        watchers_.emplace(nextWatch_, std::move(changed));
        return nextWatch_++;
    }
    void unwatch(int watch) { watchers_.erase(watch); }

protected:
    // Tells every watcher; on the service's own thread.
    void tellWatchers()
    {
        const auto watchers = watchers_; // a watcher may unwatch meanwhile
        for (const auto &[number, changed] : watchers)
            changed();
    }

private:
    std::map<int, std::function<void()>> watchers_;
    int nextWatch_ = 1;
};

// This platform's service on the session bus, one for the life of the process.
std::shared_ptr<MprisService> systemMprisService();

} // namespace velmora
