// sd-bus calls and the parsing of MPRIS property replies.
#include "linux/MprisBus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <systemd/sd-bus.h>

namespace quillfeed {

namespace {
// In microseconds: 1.5 s, set on the connection in bus() as the limit for each method call.
constexpr std::uint64_t kQuestionTimeoutUs = 1'500'000;
constexpr const char *kObject = "/org/mpris/MediaPlayer2";
constexpr const char *kPlayerIface = "org.mpris.MediaPlayer2.Player";
constexpr const char *kPrefix = "org.mpris.MediaPlayer2.";
// Left out of playerNames(), since it repeats another player and would make that one appear twice.
constexpr const char *kMirror = "org.mpris.MediaPlayer2.playerctld";
// The namespace has no final dot: the bus matches it against whole name parts, so it covers
// "org.mpris.MediaPlayer2" and whatever follows it after a dot.
constexpr const char *kNamesRule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                   "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                   "arg0namespace='org.mpris.MediaPlayer2'";
// The longest wait() may sleep when asked to watch names without a listening connection.
constexpr int kNoBusWaitMs = 1000;

// Frees a message and an error at scope end.
struct Reply {
    sd_bus_message *msg = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~Reply()
    {
        sd_bus_message_unref(msg);
        sd_bus_error_free(&error);
    }
};

// Reads a string-like variant content (s or o); skips anything else.
std::optional<std::string> readText(sd_bus_message *m)
{
    char type = 0;
    const char *contents = nullptr;
    // The readers first look at the variant's type without consuming it, because a player may send
    // a property with an unexpected type.
    if (sd_bus_message_peek_type(m, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT)
        return std::nullopt;
    const char *s = nullptr;
    if (std::strcmp(contents, "s") == 0 || std::strcmp(contents, "o") == 0) {
        // The text read belongs to the message, so it is copied before Reply frees that message.
        if (sd_bus_message_read(m, "v", contents, &s) >= 0 && s)
            return std::string(s);
        return std::nullopt;
    }
    // An unwanted value must still be consumed: sd-bus refuses to leave a container that has
    // unread content, which would upset the caller's loop.
    sd_bus_message_skip(m, "v");
    return std::nullopt;
}

// Reads a numeric variant (x, t, i, u, d) as a double; skips anything else.
std::optional<double> readNumber(sd_bus_message *m)
{
    char type = 0;
    const char *contents = nullptr;
    // Accepts a signature of exactly one character, so the switch can decide on contents[0];
    // arrays and structures are skipped here.
    if (sd_bus_message_peek_type(m, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT || !contents || !contents[0] || contents[1]) {
        sd_bus_message_skip(m, "v");
        return std::nullopt;
    }
    switch (contents[0]) {
    // The value is read with the type the player sent, since sd-bus does not convert between
    // number types. A 64-bit count stays exact as a double up to 2^53, which in microseconds is
    // about 285 years.
    case 'x': { int64_t v; if (sd_bus_message_read(m, "v", "x", &v) >= 0) return double(v); break; }
    case 't': { uint64_t v; if (sd_bus_message_read(m, "v", "t", &v) >= 0) return double(v); break; }
    case 'i': { int32_t v; if (sd_bus_message_read(m, "v", "i", &v) >= 0) return double(v); break; }
    case 'u': { uint32_t v; if (sd_bus_message_read(m, "v", "u", &v) >= 0) return double(v); break; }
    case 'd': { double v; if (sd_bus_message_read(m, "v", "d", &v) >= 0) return v; break; }
    default: sd_bus_message_skip(m, "v");
    }
    return std::nullopt;
}

// xesam:artist is a list of names; a few players send a single text.
std::optional<std::vector<std::string>> readArtists(sd_bus_message *m)
{
    char type = 0;
    const char *contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT)
        return std::nullopt;
    if (std::strcmp(contents, "s") == 0) {
        auto one = readText(m);
        if (one)
            return std::vector<std::string>{*one};
        return std::nullopt;
    }
    if (std::strcmp(contents, "as") != 0) {
        sd_bus_message_skip(m, "v");
        return std::nullopt;
    }
    // An empty list gives an empty vector, which differs from the nullopt returned for a missing
    // or wrongly typed value.
    std::vector<std::string> names;
    if (sd_bus_message_enter_container(m, 'v', "as") < 0 || sd_bus_message_enter_container(m, 'a', "s") < 0)
        return std::nullopt;
    const char *s = nullptr;
    while (sd_bus_message_read_basic(m, 's', &s) > 0)
        names.emplace_back(s);
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
    return names;
}

// Fills the metadata fields of p from the variant at the read position. Each branch must consume
// exactly one value, so that the entry can be left and the next one entered.
void readMetadata(sd_bus_message *m, PlayerProps &p)
{
    if (sd_bus_message_enter_container(m, 'v', "a{sv}") < 0)
        return;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0)
        return;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char *key = nullptr;
        if (sd_bus_message_read_basic(m, 's', &key) < 0)
            break;
        // Counts entries with unknown keys too, so it tells whether the player sent any metadata,
        // not whether a title was found.
        ++p.metadataEntries;
        if (std::strcmp(key, "xesam:title") == 0)
            p.title = readText(m);
        else if (std::strcmp(key, "xesam:album") == 0)
            p.album = readText(m);
        else if (std::strcmp(key, "xesam:artist") == 0)
            p.artists = readArtists(m);
        else if (std::strcmp(key, "mpris:length") == 0)
            p.lengthUs = readNumber(m);
        else if (std::strcmp(key, "mpris:artUrl") == 0)
            p.artUrl = readText(m);
        else if (std::strcmp(key, "mpris:trackid") == 0)
            p.trackId = readText(m);
        else if (std::strcmp(key, "xesam:url") == 0)
            p.url = readText(m);
        else
            sd_bus_message_skip(m, "v");
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_exit_container(m);
}
} // namespace

MprisBus::~MprisBus()
{
    // Flushing first gives a command still in the outgoing queue the chance to leave before the
    // connection closes.
    sd_bus_flush_close_unref(bus_);
}

// Each question goes through here, so a lost connection is replaced at the next question without
// the caller's help. The pointer is valid until dropIfBroken() or wait() closes the connection, so
// it must not be kept.
sd_bus *MprisBus::bus()
{
    if (bus_ && sd_bus_is_open(bus_) <= 0) {
        sd_bus_close_unref(bus_);
        bus_ = nullptr;
    }
    if (!bus_) {
        // The match belongs to one connection, so a new connection counts as deaf until the match
        // is added again.
        listening_ = false;
        if (sd_bus_open_user(&bus_) < 0) {
            bus_ = nullptr;
            return nullptr;
        }
        sd_bus_set_method_call_timeout(bus_, kQuestionTimeoutUs);
        if (wantNames_) {
            const auto told = [](sd_bus_message *, void *self, sd_bus_error *) {
                // The callback just raises a flag; it runs inside sd_bus_process(), and the names
                // themselves are read afresh by playerNames().
                static_cast<MprisBus *>(self)->namesChanged_ = true;
                return 0;
            };
            // With no slot requested, the match lives as long as the connection. It holds this
            // object's address, which is why the destructor has to close the connection. A failed
            // match leaves the connection usable for questions.
            listening_ = sd_bus_add_match(bus_, nullptr, kNamesRule, told, this) >= 0;
        }
    }
    return bus_;
}

// Separates a dead connection from a player that merely failed: an error reply or a time-out keeps
// the connection if it is still open. Callers must not use their local bus pointer after this
// call.
void MprisBus::dropIfBroken(int result)
{
    if (bus_ && (result == -ECONNRESET || result == -ENOTCONN || sd_bus_is_open(bus_) <= 0)) {
        sd_bus_close_unref(bus_);
        bus_ = nullptr;
    }
}

std::vector<std::string> MprisBus::playerNames()
{
    std::vector<std::string> names;
    sd_bus *b = bus();
    if (!b)
        return names;
    // Names announced before this question are in its answer: handle them now, so they do not
    // pile up while players are present, and forget them.
    while (listening_ && sd_bus_process(b, nullptr) > 0) {
    }
    // Cleared before asking, not after: a name that changes while ListNames is under way is
    // announced later, raises the flag again and causes another pass. Clearing afterwards could
    // lose it.
    namesChanged_ = false;
    Reply r;
    const int rc = sd_bus_call_method(b, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "ListNames", &r.error, &r.msg, "");
    if (rc < 0) {
        dropIfBroken(rc);
        return names;
    }
    if (sd_bus_message_enter_container(r.msg, 'a', "s") < 0)
        return names;
    const std::size_t prefixLength = std::strlen(kPrefix);
    const char *s = nullptr;
    // The list holds each name on the bus, including unique ones such as ":1.42"; the prefix, 23
    // characters with its final dot, picks out the players.
    while (sd_bus_message_read_basic(r.msg, 's', &s) > 0)
        if (std::strncmp(s, kPrefix, prefixLength) == 0 && std::strcmp(s, kMirror) != 0)
            names.emplace_back(s);
    // The order is relied on: Streamer::pass() looks names up in this list with a binary search.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives nullopt both when the call fails and when the value is not text; Streamer treats either as
// an unknown state.
std::optional<std::string> MprisBus::playbackStatus(const std::string &name)
{
    sd_bus *b = bus();
    if (!b)
        return std::nullopt;
    Reply r;
    const int rc = sd_bus_call_method(b, name.c_str(), kObject, "org.freedesktop.DBus.Properties", "Get",
                                      &r.error, &r.msg, "ss", kPlayerIface, "PlaybackStatus");
    if (rc < 0) {
        dropIfBroken(rc);
        return std::nullopt;
    }
    return readText(r.msg);
}

// Asks for the player's properties in one call, so status, rate, position and metadata come from a
// single reply. Properties of the wrong type fall back to their defaults and do not fail the whole
// answer.
std::optional<PlayerProps> MprisBus::playerProps(const std::string &name)
{
    sd_bus *b = bus();
    if (!b)
        return std::nullopt;
    Reply r;
    const int rc = sd_bus_call_method(b, name.c_str(), kObject, "org.freedesktop.DBus.Properties", "GetAll",
                                      &r.error, &r.msg, "s", kPlayerIface);
    if (rc < 0) {
        dropIfBroken(rc);
        return std::nullopt;
    }
    PlayerProps p;
    if (sd_bus_message_enter_container(r.msg, 'a', "{sv}") < 0)
        return std::nullopt;
    while (sd_bus_message_enter_container(r.msg, 'e', "sv") > 0) {
        const char *key = nullptr;
        if (sd_bus_message_read_basic(r.msg, 's', &key) < 0)
            break;
        if (std::strcmp(key, "PlaybackStatus") == 0)
            p.status = readText(r.msg).value_or(std::string());
        else if (std::strcmp(key, "Rate") == 0)
            p.rate = readNumber(r.msg).value_or(1.0);
        else if (std::strcmp(key, "Position") == 0) {
            if (auto v = readNumber(r.msg))
                p.positionUs = std::int64_t(*v);
        } else if (std::strcmp(key, "Metadata") == 0)
            readMetadata(r.msg, p);
        else
            sd_bus_message_skip(r.msg, "v");
        sd_bus_message_exit_container(r.msg);
    }
    if (!p.positionUs) { // a few players leave Position out of GetAll
        // A separate Reply, because r still owns the first answer. If this question fails too, the
        // position stays empty and the rest is returned.
        Reply pr;
        if (sd_bus_call_method(b, name.c_str(), kObject, "org.freedesktop.DBus.Properties", "Get", &pr.error,
                               &pr.msg, "ss", kPlayerIface, "Position") >= 0)
            if (auto v = readNumber(pr.msg))
                p.positionUs = std::int64_t(*v);
    }
    return p;
}

std::optional<std::string> MprisBus::desktopEntry(const std::string &name)
{
    return rootText(name, "DesktopEntry");
}

std::optional<std::string> MprisBus::identity(const std::string &name)
{
    return rootText(name, "Identity");
}

// Callers depend on the two kinds of nothing: Streamer::bundleOf() goes on to other clues after an
// empty text, but asks again next pass after nullopt. A property that is not text counts as empty.
std::optional<std::string> MprisBus::rootText(const std::string &name, const char *property)
{
    sd_bus *b = bus();
    if (!b)
        return std::nullopt;
    Reply r;
    const int rc = sd_bus_call_method(b, name.c_str(), kObject, "org.freedesktop.DBus.Properties", "Get",
                                      &r.error, &r.msg, "ss", "org.mpris.MediaPlayer2", property);
    if (rc < 0) {
        dropIfBroken(rc);
        // The player answered that it has no such property: that is an answer.
        if (sd_bus_error_has_name(&r.error, SD_BUS_ERROR_UNKNOWN_PROPERTY) ||
            sd_bus_error_has_name(&r.error, SD_BUS_ERROR_INVALID_ARGS))
            return std::string();
        return std::nullopt;
    }
    return readText(r.msg).value_or(std::string());
}

bool MprisBus::call(const std::string &name, const char *method)
{
    sd_bus *b = bus();
    if (!b)
        return false;
    Reply r;
    const int rc = sd_bus_call_method(b, name.c_str(), kObject, kPlayerIface, method, &r.error, &r.msg, "");
    // Runs after success as well, where it closes the connection just in case it is no longer
    // open.
    dropIfBroken(rc);
    return rc >= 0;
}

bool MprisBus::setPosition(const std::string &name, const std::string &trackId, std::int64_t positionUs)
{
    sd_bus *b = bus();
    // sd-bus cannot build an "o" argument from an invalid object path, so such a track id is
    // turned down before anything is sent.
    if (!b || !sd_bus_object_path_is_valid(trackId.c_str()))
        return false;
    Reply r;
    const int rc = sd_bus_call_method(b, name.c_str(), kObject, kPlayerIface, "SetPosition", &r.error, &r.msg, "ox",
                                      trackId.c_str(), positionUs);
    dropIfBroken(rc);
    return rc >= 0;
}

// Sleeps in poll() on the caller's descriptors and, if wanted, the bus. After Wake::names, call
// playerNames() before waiting again: it is what clears namesChanged_, and until then this returns
// at once.
MprisBus::Wake MprisBus::wait(const std::vector<pollfd> &watched, int timeoutMs, bool orNames)
{
    using namespace std::chrono;
    // Only a connection the last pass asked on: a new one would not know which players are there.
    sd_bus *const b = orNames && listening_ ? bus_ : nullptr;
    // With no listening connection, -1 and 5000 both become 1000, while 200 stays 200.
    if (orNames && !b && (timeoutMs < 0 || timeoutMs > kNoBusWaitMs))
        timeoutMs = kNoBusWaitMs;
    // With a time-out of -1 this lies in the past, but the checks on timeoutMs below keep it from
    // being used.
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        if (b) {
            int rc;
            // Drains the queue before sleeping: messages sd-bus has already read from the socket,
            // for instance while awaiting a reply, would not make poll() report the descriptor.
            while ((rc = sd_bus_process(b, nullptr)) > 0) {
            }
            if (rc < 0) {
                sd_bus_close_unref(bus_); // the next pass opens another and looks again
                bus_ = nullptr;
                return Wake::names;
            }
            if (namesChanged_)
                return Wake::names;
        }
        // Works on a copy, so the caller's entries stay unchanged. The bus goes last, which keeps
        // the indexes of watched valid in polled.
        std::vector<pollfd> polled = watched;
        // sd_bus_get_events() may return a negative error; it becomes 0, with which poll() still
        // reports a hang-up.
        if (b)
            polled.push_back({sd_bus_get_fd(b), short(std::max(0, sd_bus_get_events(b))), 0});
        int waitMs = -1;
        // Recomputed each round, so bus traffic or signals do not lengthen the wait: after 300 ms
        // of a 1000 ms wait, about 700 remain.
        if (timeoutMs >= 0)
            waitMs = int(std::max<std::int64_t>(0, duration_cast<milliseconds>(deadline - steady_clock::now()).count()));
        const int ready = ::poll(polled.data(), nfds_t(polled.size()), waitMs);
        // An interrupted poll() goes round again with the time left; other errors end the wait as
        // if time had run out.
        if (ready < 0 && errno != EINTR)
            return Wake::timeout;
        // Checks the caller's descriptors alone; if just the bus is ready, the loop goes back to
        // process its messages. After an interruption ready is -1 and revents is not read.
        for (std::size_t i = 0; ready > 0 && i < watched.size(); ++i)
            if (polled[i].revents)
                return Wake::fd;
        // The clock is checked again because the wait was rounded down to whole milliseconds, so
        // poll() can return slightly before the deadline.
        if (ready == 0 && timeoutMs >= 0 && steady_clock::now() >= deadline)
            return Wake::timeout;
    }
}

} // namespace quillfeed
