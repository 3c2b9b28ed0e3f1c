// AppDelegate: the poll cycle (one pending poll at most, 1 s after a fetch while open, 2.5 s
// while closed), the 0.25 s position tick and the diagnostic fake track.
#include "controller/AppDelegate.h"

#include <QUrl>

#include "core/PlaybackGuess.h"
#include "views/PlayerView.h"

namespace velmora {

void AppDelegate::schedulePoll(double after)
{
    // One single-shot timer: re-arming it replaces the pending poll, so the latest call wins.
    pollTimer_->start(int(after * 1000));
}

std::optional<double> AppDelegate::pendingPollDelay() const
{
    if (!pollTimer_->isActive())
        return std::nullopt;
    return pollTimer_->interval() / 1000.0;
}

void AppDelegate::poll()
{
    if (auto fake = fakeTrack()) {
        state = PlayerState::playing(*fake);
        lastPoll = clock_.now();
        render();
        schedulePoll(2);
        return;
    }
    if (!fetch)
        return; // no media sources wired in: nothing to ask
    fetch([self = QPointer(this)](PlayerState delivered) {
        if (self)
            self->pollCompleted(std::move(delivered));
    });
}

void AppDelegate::pollCompleted(PlayerState delivered)
{
    state = std::move(delivered);
    lastPoll = clock_.now();
    render();
    schedulePoll(isExpanded ? 1 : 2.5);
}

void AppDelegate::quickRefresh()
{
    schedulePoll(0.2);
    QTimer::singleShot(600, this, &AppDelegate::poll);
}

void AppDelegate::positionTick()
{
    if (!isExpanded || !state.isTrack() || !player)
        return;
    player->updatePosition(shownPosition(state.track(), clock_.now() - lastPoll));
}

std::optional<Track> AppDelegate::fakeTrack() const
{
    const QString art = qEnvironmentVariable("VELMORA_FAKE_ART");
    const QUrl url(art, QUrl::StrictMode);
    if (art.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const auto text = [](const char *name, const char *fallback) {
        return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString::fromUtf8(fallback);
    };
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:0fake");
    t.name = text("VELMORA_FAKE_TITLE", "Lanterns Over Harbour");
    t.artist = text("VELMORA_FAKE_ARTIST", "The Quiet Hours");
    t.album = text("VELMORA_FAKE_ALBUM", "Sample Tides");
    t.artworkURLs = {url};
    t.duration = 208;
    t.position = 22;
    t.isPlaying = true;
    return t;
}

} // namespace velmora
