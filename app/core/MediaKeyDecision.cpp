// Media-key decisions and the press/repeat/release gate.
#include "core/MediaKeyDecision.h"

#include "core/TrackMerge.h"

namespace velmora {

// Takes a key event from its code to a decision. MediaKeyGate translates the code, asks its
// callback on a fresh press and remembers the answer for what follows. decideMediaKey holds the
// rule for such an answer and depends on nothing but its arguments.
QString keyName(MediaKey key)
{
    switch (key) {
    case MediaKey::playPause: return QStringLiteral("playPause");
    case MediaKey::next: return QStringLiteral("next");
    case MediaKey::previous: return QStringLiteral("previous");
    case MediaKey::play: return QStringLiteral("play");
    case MediaKey::pause: return QStringLiteral("pause");
    }
    return {};
}

namespace {
// The verb look-up searches this list, so a key missing here has no verb that can be parsed.
constexpr MediaKey allKeys[] = {MediaKey::playPause, MediaKey::next, MediaKey::previous, MediaKey::play, MediaKey::pause};
}

QString verbFor(MediaKey key)
{
    return key == MediaKey::playPause ? QStringLiteral("play-pause") : keyName(key);
}

std::optional<MediaKey> mediaKeyForVerb(const QString &verb)
{
    for (const MediaKey key : allKeys)
        if (verbFor(key) == verb)
            return key;
    return std::nullopt;
}

std::optional<MediaKey> mediaKeyForCode(int code)
{
    switch (code) {
    case 16: return MediaKey::playPause;
    case 17:
    case 19: return MediaKey::next;
    case 18:
    case 20: return MediaKey::previous;
    default: return std::nullopt;
    }
}

MediaKeyVerdict decideMediaKey(bool mediaKeysOn, const std::optional<Track> &shown, const SystemPick &pick,
                               bool shownHasOwnPlayer)
{
    const std::optional<QString> systemApp = pick.app();
    // Starts as not handled with the system's application filled in, so the early returns below
    // still report it.
    MediaKeyVerdict verdict{false, systemApp.value_or(QStringLiteral("unknown"))};
    if (!mediaKeysOn || !shown)
        return verdict;
    if (shown->source == MediaSource::system) {
        verdict.handle = shownHasOwnPlayer; // straight to that player, whichever the system would pick
        return verdict;
    }
    // With no known system pick this test fails and the key is taken for the shown track.
    if (systemApp && *systemApp == playerBundleID(*shown))
        return verdict; // the system would reach the same application
    verdict.handle = true;
    return verdict;
}

std::optional<bool> MediaKeyGate::handle(const Event &event, const std::function<bool(MediaKey)> &ask,
                                         const std::function<void(MediaKey, bool)> &onPress)
{
    const std::optional<MediaKey> key = mediaKeyForCode(event.code);
    if (!key)
        return std::nullopt;
    if (event.down) {
        // Without an `ask` callback the press counts as not taken.
        if (!event.repeat) // holding a key never asks (and so never sends) twice
            lastDecision_ = ask ? ask(*key) : false;
        if (onPress)
            onPress(*key, lastDecision_);
    }
    // Repeats and the release return the stored answer: a press that was taken has its release
    // taken too, so no other receiver sees half a key stroke.
    return lastDecision_;
}

} // namespace velmora
