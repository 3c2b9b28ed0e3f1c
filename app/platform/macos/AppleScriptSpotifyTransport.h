// The Spotify transport of a system with AppleScript: the read script and the command scripts
// run in-process by OSA::run. Knows nothing of what the reply means.
#pragma once
#include <functional>

#include "platform/macos/SpotifyTransport.h"

namespace velmora {

class AppleScriptSpotifyTransport : public SpotifyTransport {
public:
    // `running` answers whether Spotify runs (the workspace's running applications).
    explicit AppleScriptSpotifyTransport(std::function<bool()> running) : running_(std::move(running)) {}

    bool isRunning() const override { return running_ && running_(); }
    OSAResult readReply() override;
    void perform(const SpotifyCommand &command) override;

private:
    std::function<bool()> running_;
};

} // namespace velmora
