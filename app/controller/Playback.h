// What is playing and what the user does to it: the changes the readers push, fetched and shown
// at once (core/PushCoalescer: at most one merge a frame), the poll cycle behind them (one pending
// poll at most, 1 s after a fetch while the panel is open, 2.5 s while closed), the playback
// commands with the result they show at once, the media keys, and the diagnostic fake track.
// Tells its listeners through `changed` whenever the shown state moved; never waits for a player.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "base/Clock.h"
#include "core/Switches.h"
#include "core/Media.h"
#include "core/MediaKeyDecision.h"
#include "core/PushCoalescer.h"

namespace velmora {

class MediaKeys;
class MediaSources;
class Settings;

class Playback : public QObject {
    Q_OBJECT
public:
    // Where a poll gets its answer: one PlayerState on the main thread. By default the media
    // sources' fetch; without one a poll only serves the fake track.
    using Fetch = std::function<void(std::function<void(PlayerState)>)>;

    Playback(const Settings &settings, MediaSources &sources, MediaKeys &mediaKeys, const Clock &clock,
             Switches switches = {}, QObject *parent = nullptr);

    const PlayerState &state() const { return state_; }
    // When the shown state was last read or guessed.
    double lastPoll() const { return lastPoll_; }
    // Tests and the self-tests hold the state still or answer from a script.
    void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }
    const Fetch &fetch() const { return fetch_; }

    // The panel opened or closed: polls come faster while it is open, and a click that arrives
    // with the opening does not switch applications.
    void setPanelOpen(bool open);
    // Off, a pushed change waits for the next poll (VELMORA_NO_PUSH=1); on by default.
    void setPushEnabled(bool on);
    // How long after a fetch the next poll comes, open and closed (VELMORA_TEST_POLL).
    void setPollDelays(double open, double closed);

    void schedulePoll(double after);
    void poll();
    // Two polls soon after a change of track: the player may need a moment to tell.
    void quickRefresh();
    // The delay the pending poll was armed with, in seconds; none when no poll is pending.
    std::optional<double> pendingPollDelay() const;
    std::optional<Track> fakeTrack() const;
    // Shows this player's track from the next poll on (none: let the sources choose).
    void choosePlayer(std::optional<QString> playerID);

    // Each acts on the shown track, shows the expected result at once and moves the next poll
    // closer; the rows of the media stack act on their own track.
    void playPause();
    void nextTrack();
    void previousTrack();
    void seek(double seconds);
    void openSource();
    void openSpotify();
    void playPauseRow(const Track &track);
    void nextRow(const Track &track);

    // Decides and sends one key press; true when Velmora handled it.
    bool mediaKey(MediaKey key);
    // `velmora --media-key` handed over a key: the same decision as a real press of it.
    void mediaKeyFromCommandLine(MediaKey key);
    // Starts or stops listening with the "mediaKeys" setting.
    void applyMediaKeys();
    bool keysBlocked() const;
    // Who holds the media keys, when they could not be taken and it is known.
    QString keysHolder() const { return keysHolder_; }

signals:
    void changed();
    void keysHolderFound();

private:
    void installMediaKeyHandlers();
    // A fetch the coalescer knows of; `then` gets its answer while this object lives.
    void fetchCounted(std::function<void(PlayerState)> then);
    void pollCompleted(PlayerState delivered);
    // A reader pushed a change; the push timer and the merge it starts.
    void pushed();
    void armPush();
    void pushMerge();
    // A command with its result shown now; the poll `settle` seconds later confirms it.
    void guessShown(double settle);
    void show(PlayerState state, double at);

    const Settings &settings_;
    MediaSources &sources_;
    MediaKeys &mediaKeys_;
    const Clock &clock_;
    const Switches switches_; // the sample track, dry media keys
    Fetch fetch_;
    PlayerState state_ = PlayerState::notRunning();
    double lastPoll_;
    bool panelOpen_ = false;
    double openedAt_ = -1e9; // the distant past
    QTimer pollTimer_;
    double openPollDelay_ = 1;
    double closedPollDelay_ = 2.5;
    bool pushEnabled_ = true;
    PushCoalescer coalescer_;
    QTimer pushTimer_;
    QString keysHolder_;
};

} // namespace velmora
