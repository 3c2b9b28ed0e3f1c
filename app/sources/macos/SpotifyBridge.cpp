// The Spotify bridge: the read rules (permission errors, the running check on other failures)
// over the transport that carries the reply.
#include "sources/macos/SpotifyBridge.h"

#include <QPointer>

#include "base/Log.h"
#include "base/MainThread.h"
#include "core/AutomationErrors.h"
#include "core/SpotifyReply.h"

namespace velmora {

// Each read or command first checks that Spotify is running, then becomes a job on the AppleScript
// queue that uses the transport. Reads end in a PlayerState delivered on the main thread, while
// commands return nothing. The bridge holds only the shared transport, which the jobs share too.
SpotifyBridge::SpotifyBridge(QObject *parent)
    : SpotifyBridge(systemSpotifyTransport(), parent)
{
}

SpotifyBridge::SpotifyBridge(std::shared_ptr<SpotifyTransport> transport, QObject *parent)
    : SpotifySource(parent), transport_(std::move(transport))
{
}

bool SpotifyBridge::isRunning() const
{
    return transport_->isRunning();
}

PlayerState SpotifyBridge::readState()
{
    return readState(*transport_);
}

PlayerState SpotifyBridge::readState(SpotifyTransport &transport)
{
    const OSAResult result = transport.readReply();
    if (!result.ok) {
        logLine(QStringLiteral("Spotify read failed: ") + result.error.describe());
        // Tested before the running check, since a refusal would otherwise be reported as nothing
        // playing or not running, hiding that permission is the cause.
        if (isAutomationRefusal(result.error.code))
            return PlayerState::notAllowed(MediaSource::spotify);
        // A Spotify that quit since the running check reads as not running.
        return transport.isRunning() ? PlayerState::nothingPlaying() : PlayerState::notRunning();
    }
    return SpotifyReply::parse(result.text);
}

void SpotifyBridge::fetch(std::function<void(PlayerState)> completion)
{
    if (!isRunning()) {
        completion(PlayerState::notRunning());
        return;
    }
    // The job's own shared_ptr keeps the transport alive if the bridge is destroyed while the read
    // waits or blocks; the guard then drops the state on the main thread.
    OSA::queue().async([transport = transport_, guard = QPointer<SpotifyBridge>(this), completion = std::move(completion)] {
        PlayerState state = readState(*transport);
        runOnMain([guard, completion, state = std::move(state)] {
            if (guard)
                completion(state);
        });
    });
}

void SpotifyBridge::run(const SpotifyCommand &command)
{
    if (!isRunning())
        return;
    // The command is copied because the caller's reference may be gone when the job runs.
    OSA::queue().async([transport = transport_, command] { transport->perform(command); });
}

void SpotifyBridge::openSpotify()
{
    openSpotifyApp();
}

SpotifySource *systemSpotifySource()
{
    return new SpotifyBridge;
}

} // namespace velmora
