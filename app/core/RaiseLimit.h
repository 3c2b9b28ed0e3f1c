// How often the top space raises itself again over one other program's window: at most three
// times in any one second. A window that keeps coming back above ours faster (its owner raises
// it whenever it sees a restack) is then left above, and named once, instead of the two programs
// trading places as fast as the X server answers. Pure: fed the windows and the time.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace velmora {

class RaiseLimit {
public:
    static constexpr int perSecond = 3;

    struct Answer {
        bool raise = false;
        std::vector<std::uint32_t> leftAbove; // windows left above for the first time: to be named once
    };

    // `against`: the other programs' windows whose restack put them above ours; `now` in seconds.
    // A raise is allowed while one of them has had fewer than `perSecond` raises in the last
    // second, and counts against each of them.
    Answer ask(const std::vector<std::uint32_t> &against, double now);

private:
    std::map<std::uint32_t, std::vector<double>> raises_; // per window, the raises of the last second
    std::set<std::uint32_t> named_;
};

} // namespace velmora
