// When the top space's windows must be raised again: a window the user works in lies above one of
// them, or they are out of the order of their levels. Pure: fed the stack as the window system
// reports it; raising is the platform's job.
#pragma once
#include <vector>

namespace velmora::TopSpaceOrder {

// One shown window of the stack.
struct Entry {
    bool ours = false;   // one of the top space's windows
    int level = 0;       // its level (ours only)
    bool covers = false; // another program's window the top space stays above: an ordinary or
                         // managed window, never a menu, tooltip or screen locker of its own
};

// `bottomToTop`: the shown windows in stacking order. True when one of ours has a covering window
// or one of ours of a lower level above it.
bool mustRaise(const std::vector<Entry> &bottomToTop);

} // namespace velmora::TopSpaceOrder
