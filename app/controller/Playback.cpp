// Playback: the poll cycle and the diagnostic fake track.
#include "controller/Playback.h"

#include <QPointer>
#include <QUrl>

#include "sources/MediaSources.h"

namespace velmora {

Playback::Playback(const Settings &settings, MediaSources &sources, MediaKeys &mediaKeys, const Clock &clock,
                   Switches switches, QObject *parent)
    : QObject(parent), settings_(settings), sources_(sources), mediaKeys_(mediaKeys), clock_(clock),
      switches_(std::move(switches)),
      fetch_([sources = QPointer(&sources)](std::function<void(PlayerState)> done) {
          // The guarded pointer keeps a late poll from reaching sources that have been destroyed;
          // in that case no answer is delivered.
          if (sources)
              sources->fetch(std::move(done));
      }),
      lastPoll_(clock.now())
{
    pollTimer_.setSingleShot(true);
    pollTimer_.setTimerType(Qt::PreciseTimer); // a command's confirming poll comes before its held changes
    connect(&pollTimer_, &QTimer::timeout, this, &Playback::poll);
    pushTimer_.setSingleShot(true);
    pushTimer_.setTimerType(Qt::PreciseTimer); // a frame is 16 ms
    connect(&pushTimer_, &QTimer::timeout, this, &Playback::pushMerge);
    connect(&sources, &MediaSources::changed, this, &Playback::pushed);
    installMediaKeyHandlers();
}

void Playback::setPanelOpen(bool open)
{
    // Only the change from closed to open sets the time; a repeated call with true keeps the first
    // one.
    if (open && !panelOpen_)
        openedAt_ = clock_.now();
    panelOpen_ = open;
}

void Playback::schedulePoll(double after)
{
    // One single-shot timer: re-arming it replaces the pending poll, so the latest call wins.
    pollTimer_.start(int(after * 1000));
}

// This is the full delay, not the time left: a poll armed for 2.5 s still gives 2.5 one second
// later.
std::optional<double> Playback::pendingPollDelay() const
{
    if (!pollTimer_.isActive())
        return std::nullopt;
    return pollTimer_.interval() / 1000.0;
}

void Playback::poll()
{
    // The fake track replaces the fetch entirely. Each round shows it as read just now, so its
    // position starts from 22 s again every 2 s.
    if (auto fake = fakeTrack()) {
        show(PlayerState::playing(*fake), clock_.now());
        schedulePoll(2);
        return;
    }
    if (!fetch_)
        return; // no media sources wired in: nothing to ask
    fetchCounted([this](PlayerState delivered) { pollCompleted(std::move(delivered)); });
}

void Playback::pollCompleted(PlayerState delivered)
{
    show(std::move(delivered), clock_.now());
    // The next poll is armed once the answer is in, so a slow fetch pushes it back. The panel's
    // state is read now, not when the fetch began.
    schedulePoll(panelOpen_ ? openPollDelay_ : closedPollDelay_);
}

// A poll already pending keeps its delay; the new values count from the next completed fetch.
void Playback::setPollDelays(double open, double closed)
{
    openPollDelay_ = open;
    closedPollDelay_ = closed;
}

void Playback::show(PlayerState state, double at)
{
    // State and time are both stored before the signal, because the presenter's render reads them
    // together to work out the shown position.
    state_ = std::move(state);
    lastPoll_ = at;
    emit changed();
}

void Playback::quickRefresh()
{
    schedulePoll(0.2);
    // A separate timer, because the poll at 0.2 s re-arms pollTimer_ when it completes and would
    // replace a second poll waiting there.
    QTimer::singleShot(600, this, &Playback::poll);
}

void Playback::choosePlayer(std::optional<QString> playerID)
{
    sources_.setPreferredPlayer(std::move(playerID));
}

std::optional<Track> Playback::fakeTrack() const
{
    const QString &art = switches_.fakeArt;
    const QUrl url(art, QUrl::StrictMode);
    // A scheme is required: a bare file name such as cover.png parses as a URL but gives no fake
    // track, and normal polling goes on.
    if (art.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // The fallback stands in only for a text that was not given; one given as empty stays empty.
    const auto text = [](const std::optional<QString> &given, const char *fallback) {
        return given.value_or(QString::fromUtf8(fallback));
    };
    Track t;
    t.source = MediaSource::spotify;
    t.id = QStringLiteral("spotify:track:0fake");
    t.name = text(switches_.fakeTitle, "Lanterns Over Harbour");
    t.artist = text(switches_.fakeArtist, "The Quiet Hours");
    t.album = text(switches_.fakeAlbum, "Sample Tides");
    t.artworkURLs = {url};
    t.duration = 208;
    t.position = 22;
    t.isPlaying = true;
    return t;
}

} // namespace velmora
