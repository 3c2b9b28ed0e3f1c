// Quillfeed's two exports, called by perl as extension subroutines. Each ends the process with
// status 0 and never writes to standard error.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "linux/MprisBus.h"
#include "linux/ParentWatch.h"
#include "linux/Streamer.h"
#include "logic/Command.h"

namespace {

void pause(std::chrono::microseconds d)
{
    timespec left{time_t(d.count() / 1'000'000), long(d.count() % 1'000'000 * 1000)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The whole line or nothing more: a broken or closed reader ends the stream.
bool writeAll(const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// A line a second while a player is there; with none, one line and then sleep until a player's
// name comes. The parent's end (its pidfd) or a reader gone (an error on standard output) wakes
// the rest at once, so the checks below end the loop without a look at the parent every second.
void stream()
{
    const pid_t parent = getppid();
    const quillfeed::ParentWatch parentWatch(parent);
    std::vector<pollfd> watched{{STDOUT_FILENO, 0, 0}}; // errors only: the reader is gone
    int idleLimitMs = 1000; // the parent looked at once a second where it cannot wake us
    if (parentWatch.fd() >= 0) {
        watched.push_back({parentWatch.fd(), POLLIN, 0});
        idleLimitMs = -1;
    }
    quillfeed::Streamer streamer;
    bool woken = false;
    while (getppid() == parent) {
        if (!writeAll(streamer.pass()))
            return;
        if (woken) { // a descriptor reported something that ended nothing: no longer trust it
            watched.clear();
            idleLimitMs = 1000;
        }
        woken = streamer.rest(watched, idleLimitMs) == quillfeed::MprisBus::Wake::fd;
    }
}

void command()
{
    using quillfeed::CommandKind;
    const quillfeed::Command c = quillfeed::parseCommand(std::getenv("NP_CMD"), std::getenv("NP_ARG"));
    quillfeed::MprisBus bus;
    if (c.kind == CommandKind::seek && !c.seekTo)
        return;
    const auto player = quillfeed::choosePlayerOnce(bus);
    if (!player)
        return;
    switch (c.kind) {
    case CommandKind::play: bus.call(*player, "Play"); break;
    case CommandKind::pause: bus.call(*player, "Pause"); break;
    case CommandKind::toggle: bus.call(*player, "PlayPause"); break;
    case CommandKind::next: bus.call(*player, "Next"); break;
    case CommandKind::previous: bus.call(*player, "Previous"); break;
    case CommandKind::seek:
        if (auto props = bus.playerProps(*player); props && props->trackId)
            bus.setPosition(*player, *props->trackId, std::int64_t(std::clamp(*c.seekTo, -9e12, 9e12) * 1e6));
        break;
    }
}

// Ends without running perl's or the C++ runtime's teardown: a download thread may still run.
[[noreturn]] void finish()
{
    ::_exit(0);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void np_stream()
{
    // A closed reader must end the loop through a failed write, not kill perl.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        stream();
    } catch (...) {
    }
    finish();
}

__attribute__((visibility("default"))) void np_command()
{
    std::signal(SIGPIPE, SIG_IGN);
    try {
        command();
    } catch (...) {
    }
    pause(std::chrono::milliseconds(150));
    finish();
}

}
