// The active surface host.
#include "platform/SurfaceHost.h"

#include <atomic>

namespace velmora {

namespace {
std::atomic<SurfaceHost *> activeHost{nullptr}; // read by the hover ticker's thread too
} // namespace

SurfaceHost *SurfaceHost::active() { return activeHost.load(); }

void SurfaceHost::setActive(SurfaceHost *host) { activeHost.store(host); }

} // namespace velmora
