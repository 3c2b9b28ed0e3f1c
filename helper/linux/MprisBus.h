// Questions and commands to MPRIS players over the D-Bus session bus (sd-bus). Each question
// gives up after 1.5 s; a failed question answers "nothing". It never decides which player
// matters (PlayerChooser does). It can also wait for a player's name to come or go, which the bus
// itself announces (NameOwnerChanged), so nothing needs asking while no player is there.
#pragma once
#include <cstdint>
#include <poll.h>
#include <optional>
#include <string>
#include <vector>

struct sd_bus;

namespace quillfeed {

struct PlayerProps {
    std::string status; // PlaybackStatus: "Playing", "Paused", "Stopped" (empty when absent)
    double rate = 1;
    std::optional<std::int64_t> positionUs;
    int metadataEntries = 0;
    std::optional<std::string> title, album, artUrl, trackId, url;
    std::optional<std::vector<std::string>> artists;
    std::optional<double> lengthUs;
};

class MprisBus {
public:
    enum class Wake { timeout, fd, names };

    MprisBus() = default;
    ~MprisBus();
    MprisBus(const MprisBus &) = delete;
    MprisBus &operator=(const MprisBus &) = delete;

    // org.mpris.MediaPlayer2.* names, sorted, without playerctld's mirror. Empty on failure.
    std::vector<std::string> playerNames();
    std::optional<std::string> playbackStatus(const std::string &name);
    std::optional<PlayerProps> playerProps(const std::string &name);
    // The DesktopEntry property; an empty text when the player has none, nothing on no answer.
    std::optional<std::string> desktopEntry(const std::string &name);
    // The Identity property ("Chromium"), the same way.
    std::optional<std::string> identity(const std::string &name);
    // Play, Pause, PlayPause, Next, Previous. True when the player answered without error.
    bool call(const std::string &name, const char *method);
    bool setPosition(const std::string &name, const std::string &trackId, std::int64_t positionUs);

    // From now on every connection, before its first question, listens for players' names
    // coming and going (org.mpris.MediaPlayer2.*), which wait() reports.
    void listenForNames() { wantNames_ = true; }
    // Waits up to `timeoutMs` (-1: no limit) until one of `watched` reports one of its events, an
    // error or a hang-up: Wake::fd; or, with `orNames`, until a player's name came or went since
    // the last playerNames(): Wake::names. Without a connection that listens it waits at most a
    // second, so the bus is tried again.
    Wake wait(const std::vector<pollfd> &watched, int timeoutMs, bool orNames);

private:
    sd_bus *bus();     // opens lazily; nullptr when no bus can be reached
    void dropIfBroken(int result);
    std::optional<std::string> rootText(const std::string &name, const char *property);

    sd_bus *bus_ = nullptr;
    bool wantNames_ = false;
    bool listening_ = false;    // the current connection reports players' names
    bool namesChanged_ = false; // one came or went since the last playerNames()
};

} // namespace quillfeed
