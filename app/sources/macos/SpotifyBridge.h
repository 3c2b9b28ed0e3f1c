// Reads the Spotify app's state and sends it playback commands through AppleScript, one at a time
// on OSA::queue() (macOS only). Holds no state of its own; never blocks the main thread and never
// starts Spotify by itself.
#pragma once
#include <memory>

#include "platform/macos/SpotifyTransport.h"
#include "sources/SpotifySource.h"

namespace velmora {

class SpotifyBridge : public SpotifySource {
public:
    // Talks to Spotify through the AppleScript transport.
    explicit SpotifyBridge(QObject *parent = nullptr);
    explicit SpotifyBridge(std::shared_ptr<SpotifyTransport> transport, QObject *parent = nullptr);

    bool isRunning() const;

    // Reads the reply and turns it into a state. Blocks: call it on OSA::queue().
    PlayerState readState();

    // notRunning at once (on this thread) when Spotify is not running; otherwise reads on
    // OSA::queue() and delivers on the main thread, unless this bridge is gone by then.
    void fetch(std::function<void(PlayerState)> completion) override;

    // Enqueues the command on OSA::queue() when Spotify runs; drops it otherwise.
    void run(const SpotifyCommand &command) override;

    void open() override { openSpotify(); }
    static void openSpotify();

private:
    static PlayerState readState(SpotifyTransport &transport);

    std::shared_ptr<SpotifyTransport> transport_;
};

} // namespace velmora
