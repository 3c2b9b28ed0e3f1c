// Sends the Spotify script texts through the in-process script runner.
#include "platform/macos/AppleScriptSpotifyTransport.h"

namespace velmora {

OSAResult AppleScriptSpotifyTransport::readReply()
{
    return OSA::run(SpotifyScripts::readScript());
}

void AppleScriptSpotifyTransport::perform(const SpotifyCommand &command)
{
    OSA::run(SpotifyScripts::commandScript(command));
}

} // namespace velmora
