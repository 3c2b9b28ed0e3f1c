// The top space's one stacking rule: when its windows must be raised again (a window the user works
// in lies above one of them, or they are out of the order of their levels), and how high any raise
// may go: never above a shield, another program's unmanaged window over the whole screen (a screen
// locker, a game). Pure: fed the stack as the window system reports it; raising is the platform's job.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace velmora::TopSpaceOrder {

// One shown window of the stack.
struct Entry {
    bool ours = false;   // one of the top space's windows
    int level = 0;       // its level (ours only)
    bool covers = false; // another program's window the top space stays above: an ordinary or
                         // managed window, never a menu, tooltip or screen locker of its own
    bool shields = false; // another program's unmanaged window over a whole screen
};

// `bottomToTop`: the shown windows in stacking order. True when one of ours has a covering window
// or one of ours of a lower level above it, and no shield is up (a raise war with a locker that
// raises itself again is never started, and one that does not is never covered).
bool mustRaise(const std::vector<Entry> &bottomToTop);

// Where a raise of one of ours may put it: the top (none), or, while shields are up, just below the
// lowest of them (its index in `bottomToTop`).
std::optional<size_t> raiseBelow(const std::vector<Entry> &bottomToTop);

} // namespace velmora::TopSpaceOrder
