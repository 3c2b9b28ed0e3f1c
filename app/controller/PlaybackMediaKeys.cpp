// Playback: the media-key decision and what a press sends. The keys go to the shown player
// when it is an MPRIS player listed on its own, or when the system's Now Playing would not reach
// the same application; everything else, and every doubt, is handed to the system's player.
#include "controller/Playback.h"

#include <QPointer>

#include "base/Log.h"
#include "base/Weak.h"
#include "core/Settings.h"
#include "platform/MediaKeyHolder.h"
#include "sources/MediaKeys.h"
#include "sources/MediaSources.h"

namespace velmora {

namespace {
QString systemCommand(MediaKey key)
{
    switch (key) {
    case MediaKey::playPause: return QStringLiteral("toggle");
    case MediaKey::next: return QStringLiteral("next");
    case MediaKey::previous: return QStringLiteral("previous");
    case MediaKey::play: return QStringLiteral("play");
    case MediaKey::pause: return QStringLiteral("pause");
    }
    return {};
}
} // namespace

void Playback::installMediaKeyHandlers()
{
    const QPointer<Playback> self(this);
    mediaKeys_.handler = [self](MediaKey key) { return self ? self->mediaKey(key) : false; };
    // The key grab keeps a press from the desktop, so one Velmora leaves goes to the system's
    // Now Playing player, as the desktop would have sent it.
    mediaKeys_.passToSystem = [self](MediaKey key) {
        if (self)
            self->sources_.system().send(systemCommand(key));
    };
}

void Playback::applyMediaKeys()
{
    if (!settings_.value(Settings::mediaKeys)) {
        mediaKeys_.stop();
        return;
    }
    mediaKeys_.start();
    if (mediaKeys_.isBlocked()) // the settings window names who holds them, when it can tell
        findMediaKeyHolder(weakly(this, [this](const QString &holder) {
            keysHolder_ = holder;
            emit keysHolderFound();
        }));
}

bool Playback::keysBlocked() const { return mediaKeys_.isBlocked(); }

void Playback::mediaKeyFromCommandLine(MediaKey key)
{
    // The key was bound to `velmora --media-key` because no grab sees it: a key Velmora leaves
    // goes to the system's player, as one the grab keeps from the desktop does.
    const bool handled = mediaKey(key);
    logLine(QStringLiteral("Media key %1 from velmora --media-key -> %2")
                .arg(keyName(key), handled ? QStringLiteral("Velmora handled it") : QStringLiteral("left to the system's player")));
    if (!handled)
        sources_.system().send(systemCommand(key));
}

bool Playback::mediaKey(MediaKey key)
{
    const std::optional<Track> shown = state_.isTrack() ? std::optional<Track>(state_.track()) : std::nullopt;
    SystemPick pick;
    if (const auto &latest = sources_.system().latest()) {
        pick.bundle = latest->bundle;
        pick.parent = latest->parent;
    }
    const bool ownPlayer = shown && sources_.players().playerFor(*shown).has_value();
    const MediaKeyVerdict verdict = decideMediaKey(settings_.value(Settings::mediaKeys), shown, pick, ownPlayer);
    if (!verdict.handle)
        return false;

    const QString player = shown->playerID();
    if (switches_.dryKeys) {
        logLine(QStringLiteral("KEYTEST would send %1 to %2 (macOS would use %3)").arg(keyName(key), player, verdict.systemApp));
        return true;
    }
    switch (key) {
    case MediaKey::playPause: playPause(); break;
    case MediaKey::next: nextTrack(); break;
    case MediaKey::previous: previousTrack(); break;
    case MediaKey::play:
        if (!shown->isPlaying)
            playPause();
        break;
    case MediaKey::pause:
        if (shown->isPlaying)
            playPause();
        break;
    }
    logLine(QStringLiteral("Media key %1 sent to %2 (macOS would have used %3)").arg(keyName(key), player, verdict.systemApp));
    return true;
}

} // namespace velmora
