// Delay from a change made in a real mpv (playerctl, on the session bus in the environment) to a
// running Velmora's picture showing it, read back from the X server named by DISPLAY every
// millisecond or so (capture time included). "open": the open panel's play/pause glyph, toggled;
// "closed": the pill's bars coming to rest after a pause and starting to move after a play (as
// many of each). Each delay runs from starting playerctl to the first captured frame that shows
// the change. Prints figures; never fails on a time.
// Usage: velmora_bench_push_latency open|closed [changes]
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;
constexpr double giveUpMs = 8000;

struct Area {
    int x, y, w, h;
};
// On a 1512 x 982 screen without a notch: the open panel at (516, 0) and its play/pause button
// centred at (747, 112); the pill at (624, 0) with its bars 236 pt in.
constexpr Area playGlyph{735, 100, 24, 24};
constexpr Area pillBars{860, 2, 20, 20};

class RootCapture {
public:
    RootCapture() : display_(XOpenDisplay(nullptr)) {}
    ~RootCapture()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool open() const { return display_ != nullptr; }
    // The area's pixels as bytes.
    std::string capture(const Area &a) const
    {
        XImage *image = XGetImage(display_, DefaultRootWindow(display_), a.x, a.y, unsigned(a.w), unsigned(a.h), AllPlanes, ZPixmap);
        if (!image)
            return {};
        std::string bytes(image->data, std::size_t(image->bytes_per_line) * std::size_t(a.h));
        XDestroyImage(image);
        return bytes;
    }

private:
    Display *display_;
};

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(long(ms * 1000))); }

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Starts `playerctl -p mpv <command>` without waiting for it.
pid_t playerctl(const char *command)
{
    const char *argv[] = {"playerctl", "-p", "mpv", command, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "playerctl", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return -1;
    return pid;
}

void reap(pid_t pid)
{
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

// Runs playerctl and waits for it.
void playerctlNow(const char *command) { reap(playerctl(command)); }

// How long each playerctl took to return, for the report.
std::vector<double> playerctlTimes;

// Sends `command` and returns the milliseconds until `shown` holds for a capture of `area`
// (giveUpMs when it never does).
template <class Shown>
double delay(const RootCapture &screen, const Area &area, const char *command, Shown shown)
{
    const Clock::time_point start = Clock::now();
    pid_t pid = playerctl(command);
    double ms = giveUpMs;
    while (msSince(start) < giveUpMs) {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
            playerctlTimes.push_back(msSince(start));
            pid = -1;
        }
        if (shown(screen.capture(area))) {
            ms = msSince(start);
            break;
        }
        sleepMs(1);
    }
    if (pid > 0) { // the picture changed before playerctl returned
        reap(pid);
        playerctlTimes.push_back(msSince(start));
    }
    return ms;
}

// The area once it has not changed for `quietMs`.
std::string settled(const RootCapture &screen, const Area &area, double quietMs = 400)
{
    std::string last = screen.capture(area);
    for (int i = 0; i < 40; ++i) {
        sleepMs(quietMs);
        const std::string now = screen.capture(area);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

// Whether two captures of the bars show the same heights: a bar that came to rest may sit a
// sixteenth of a pixel off the last time's, which changes its edge by a few levels.
bool alike(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]))) > 40)
            return false;
    return true;
}

void report(const char *what, std::vector<double> delays)
{
    std::sort(delays.begin(), delays.end());
    const double worst = delays.back();
    const auto given = std::count(delays.begin(), delays.end(), giveUpMs);
    std::printf("%-44s %3zu changes   median %6.0f ms   worst %6.0f ms%s\n", what, delays.size(),
                delays[delays.size() / 2], worst, given ? "   (some never showed within 8 s)" : "");
}
} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "open";
    const int changes = argc > 2 ? std::max(2, std::atoi(argv[2])) : 12;
    RootCapture screen;
    if (!screen.open()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pause(500, 1500); // changes at any phase of the poll

    if (mode == "open") {
        playerctlNow("play");
        std::vector<double> delays;
        for (int i = 0; i < changes; ++i) {
            const std::string before = settled(screen, playGlyph);
            delays.push_back(delay(screen, playGlyph, "play-pause", [&](const std::string &now) { return now != before; }));
            sleepMs(pause(random));
        }
        playerctlNow("play");
        report("open panel: the play/pause glyph", delays);
        report("  (playerctl itself, until it returned)", playerctlTimes);
        return 0;
    }

    // Closed: the bars' resting picture first, from a pause left to settle past any poll.
    playerctlNow("pause");
    sleepMs(4000);
    const std::string rest = settled(screen, pillBars);
    playerctlNow("play");
    sleepMs(1500);
    std::vector<double> stops, starts;
    for (int i = 0; i < changes; ++i) {
        stops.push_back(delay(screen, pillBars, "pause", [&](const std::string &now) { return alike(now, rest); }));
        sleepMs(pause(random));
        starts.push_back(delay(screen, pillBars, "play", [&](const std::string &now) { return !alike(now, rest); }));
        sleepMs(pause(random) + 500);
    }
    report("closed pill: the bars come to rest", stops);
    report("closed pill: the bars start moving", starts);
    report("  (playerctl itself, until it returned)", playerctlTimes);
    return 0;
}
