// The monotonic system clock.
#include "base/Clock.h"

#include <chrono>

namespace velmora {

namespace {
class SteadyClock : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
};
} // namespace

Clock &Clock::system()
{
    // Built on the first call; C++ runs this initialisation once, even when several threads make
    // that first call together.
    static SteadyClock clock;
    return clock;
}

} // namespace velmora
