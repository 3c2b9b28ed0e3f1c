// Reads the Spotify app's state and sends it playback commands, one at a time on OSA::queue().
// Holds no state of its own; never blocks the main thread and never starts Spotify by itself.
#pragma once
#include <QObject>
#include <functional>
#include <memory>

#include "core/Media.h"
#include "platform/SpotifyTransport.h"

namespace velmora {

class SpotifyBridge : public QObject {
    Q_OBJECT
public:
    // Talks to Spotify through this platform's transport.
    explicit SpotifyBridge(QObject *parent = nullptr);
    explicit SpotifyBridge(std::shared_ptr<SpotifyTransport> transport, QObject *parent = nullptr);

    bool isRunning() const;

    // Reads the reply and turns it into a state. Blocks: call it on OSA::queue().
    PlayerState readState();

    // notRunning at once (on this thread) when Spotify is not running; otherwise reads on
    // OSA::queue() and delivers on the main thread, unless this bridge is gone by then.
    void fetch(std::function<void(PlayerState)> completion);

    // Enqueues the command on OSA::queue() when Spotify runs; drops it otherwise.
    void run(const SpotifyCommand &command);
    void playPause() { run(SpotifyCommand::playPause()); }
    void next() { run(SpotifyCommand::next()); }
    void previous() { run(SpotifyCommand::previous()); }
    // Whole seconds (truncated toward zero); a target that is not a finite number is dropped.
    void seek(double seconds);

    // Starts Spotify or brings it forward; does nothing when it is not installed.
    static void openSpotify();

private:
    static PlayerState readState(SpotifyTransport &transport);

    std::shared_ptr<SpotifyTransport> transport_;
};

} // namespace velmora
