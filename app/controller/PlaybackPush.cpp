// Playback: the changes the readers push. Each is fetched and shown at once, bursts coalesced to
// one merge a frame (core/PushCoalescer decides when); every fetch, a poll's too, is counted so
// that no merge starts while another read is under way. Nothing here waits for a player.
#include "controller/Playback.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "sources/MediaSources.h"

namespace velmora {

void Playback::setPushEnabled(bool on)
{
    pushEnabled_ = on;
    if (!on)
        pushTimer_.stop();
}

void Playback::fetchCounted(std::function<void(PlayerState)> then)
{
    const int ticket = coalescer_.mergeStarted(clock_.now());
    fetch_([self = QPointer(this), ticket, then = std::move(then)](PlayerState delivered) {
        if (!self)
            return;
        self->coalescer_.mergeFinished(ticket);
        then(std::move(delivered));
        self->armPush(); // a change pushed meanwhile is merged next
    });
}

void Playback::pushed()
{
    if (!pushEnabled_)
        return; // the next poll reads it
    coalescer_.pushed();
    armPush();
}

void Playback::armPush()
{
    const std::optional<double> at = coalescer_.nextMerge(clock_.now());
    if (!at || !pushEnabled_) {
        pushTimer_.stop();
        return;
    }
    // A merge due in the distant past is due now; clamped before the conversion to whole ms.
    const double ms = std::ceil((*at - clock_.now()) * 1000);
    pushTimer_.start(int(std::clamp(ms, 0.0, 3'600'000.0)));
}

void Playback::pushMerge()
{
    const std::optional<double> at = coalescer_.nextMerge(clock_.now());
    if (!at)
        return; // a poll took the change in meanwhile
    if (*at > clock_.now()) {
        armPush();
        return;
    }
    if (fakeTrack() || !fetch_)
        return; // the diagnostic track stands; nothing to ask
    fetchCounted([this](PlayerState delivered) { show(std::move(delivered), clock_.now()); });
}

void Playback::guessShown(double settle)
{
    coalescer_.commandSent(clock_.now(), settle);
    schedulePoll(settle);
    armPush();
}

} // namespace velmora
