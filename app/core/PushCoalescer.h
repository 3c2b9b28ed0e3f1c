// When a change a reader pushed (a player's signal, a Now Playing line that tells something new)
// leads to a merge: at once after a quiet spell, at most one merge started per frame in a burst,
// never while another merge's read is under way, and held while a command of ours with a shown
// guess waits for the read that confirms it. Pure: fed the owner's clock readings; decides only.
#pragma once
#include <optional>
#include <vector>

namespace velmora {

class PushCoalescer {
public:
    // At most one merge starts per frame.
    static constexpr double frame = 1.0 / 60;
    // A merge still unanswered after this long no longer holds pushed changes back.
    static constexpr double mergeBound = 2.0;

    // A reader reported a change.
    void pushed();
    // A command of ours was sent at `now` with its expected result shown; the poll that confirms
    // it comes `settle` seconds later. Changes pushed meanwhile wait for that read, as polled
    // ones do: the guess stands until the read after the command. Should that poll not come,
    // they are merged a frame after it was due.
    void commandSent(double now, double settle);

    // A merge (a poll's or a pushed one) starts reading at `now`. It takes in the changes pushed
    // before it only when no other merge is under way (a read under way is joined, not begun
    // again). Returns the ticket to finish it with.
    int mergeStarted(double now);
    void mergeFinished(int ticket);

    // When the next pushed merge should start: none when no pushed change waits; a time at or
    // before `now` means at once. Ask again whenever that time comes or a merge finishes.
    std::optional<double> nextMerge(double now) const;

private:
    struct Running {
        int ticket;
        double startedAt;
    };
    // Merges under way, less those past the bound.
    std::vector<Running> runningAt(double now) const;

    long long pushes_ = 0;   // changes pushed so far
    long long covered_ = 0;  // of those, the ones a begun read takes in
    double lastStart_ = -1e9; // the distant past
    double holdUntil_ = -1e9;
    int nextTicket_ = 1;
    std::vector<Running> running_;
};

} // namespace velmora
