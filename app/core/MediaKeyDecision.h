// The media keys: which key an event means, whether Velmora takes it (the shown player is not
// the one the system would pick anyway), and how repeats and releases follow their press.
#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "core/Media.h"

namespace velmora {

// The keyboard's keys, and `play` and `pause`, which only `velmora --media-key` sends.
enum class MediaKey { playPause, next, previous, play, pause };

// "playPause", "next", "previous", "play" or "pause", as written in log lines.
QString keyName(MediaKey key);

// The words of `velmora --media-key`: "play-pause", "next", "previous", "play", "pause".
std::optional<MediaKey> mediaKeyForVerb(const QString &verb);
QString verbFor(MediaKey key);

// Auxiliary key codes: 16 play, 17 next, 18 previous, 19 fast (next), 20 rewind (previous).
std::optional<MediaKey> mediaKeyForCode(int code);

// What the system's Now Playing reports last: its parent application when present, else the
// reporting one. Empty when nothing was ever reported.
struct SystemPick {
    std::optional<QString> bundle;
    std::optional<QString> parent;
    std::optional<QString> app() const { return parent ? parent : bundle; }
};

struct MediaKeyVerdict {
    bool handle = false;   // true: Velmora sends the command and the key goes nowhere else
    QString systemApp;     // the application the system would use, or "unknown"
};

// Decides for one key press. `shown` is the track on screen, if any; `shownHasOwnPlayer` says
// that a system track's player is listed with a service of its own (an MPRIS player), so the key
// goes straight to it. Any other system track is left to the system.
MediaKeyVerdict decideMediaKey(bool mediaKeysOn, const std::optional<Track> &shown, const SystemPick &pick,
                               bool shownHasOwnPlayer = false);

// Applies a press's decision to its repeats and its release.
class MediaKeyGate {
public:
    struct Event {
        int code = 0;
        bool down = false;
        bool repeat = false;
    };
    // Returns no value for codes that are not media keys (they pass untouched); otherwise
    // whether the event is taken (swallowed). A fresh press asks `ask`; every key down (repeats
    // too) tells `onPress` the decision in force, for the log line.
    std::optional<bool> handle(const Event &event, const std::function<bool(MediaKey)> &ask,
                               const std::function<void(MediaKey, bool)> &onPress = {});

private:
    bool lastDecision_ = false;
};

} // namespace velmora
