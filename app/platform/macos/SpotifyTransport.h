// The seam between the macOS Spotify bridge and the Spotify app: how the eight-field reply is read
// and how commands reach the app (AppleScript; tests hand in fakes). The reply's meaning stays in
// core/SpotifyReply; a transport only carries it.
#pragma once
#include <memory>

#include "core/SpotifyScripts.h"
#include "platform/macos/Osa.h"

namespace velmora {

class SpotifyTransport {
public:
    virtual ~SpotifyTransport() = default;

    // Whether Spotify runs. Never blocks: safe on the main thread.
    virtual bool isRunning() const = 0;

    // The eight-field reply (success) or why it could not be read (failure with an error number).
    // Blocks the calling thread: call it on OSA::queue().
    virtual OSAResult readReply() = 0;

    // Sends one command; failures are ignored. Blocks: call it on OSA::queue().
    virtual void perform(const SpotifyCommand &command) = 0;
};

// The AppleScript transport, one for the life of the process.
std::shared_ptr<SpotifyTransport> systemSpotifyTransport();

// Starts Spotify or brings it forward; does nothing when it is not installed. Returns at once.
void openSpotifyApp();

} // namespace velmora
