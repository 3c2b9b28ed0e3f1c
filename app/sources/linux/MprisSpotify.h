// Spotify on Linux: its MPRIS player, read through the same MprisService as every other player and
// turned into Spotify's state by its own rules (core/SpotifyMpris); its commands are MPRIS calls
// to that player. Main thread only; never waits for the bus.
#pragma once
#include <memory>
#include <optional>

#include "core/MprisTracks.h"
#include "platform/MprisService.h"
#include "sources/SpotifySource.h"

namespace velmora {

class MprisSpotify : public SpotifySource {
public:
    explicit MprisSpotify(std::shared_ptr<MprisService> service = systemMprisService(), QObject *parent = nullptr);

    // Reads the players and answers with Spotify's state on the main thread (at once when the
    // service answers at once).
    void fetch(std::function<void(PlayerState)> completion) override;
    // PlayPause, Next, Previous or SetPosition (whole seconds) to the player of the last read;
    // dropped when that read found no Spotify.
    void run(const SpotifyCommand &command) override;
    // Raises the player of the last read; without one, starts Spotify's desktop entry.
    void open() override;

    // Spotify's player in the last read; none when it was not among the players.
    const std::optional<MprisReading> &player() const { return player_; }

private:
    std::shared_ptr<MprisService> service_;
    std::optional<MprisReading> player_;
};

} // namespace velmora
