// Hands work to the Qt main (GUI) thread. Never blocks the caller and never runs the work inline.
#pragma once
#include <functional>

namespace velmora {

// Posts `work` to the main thread's event loop; it runs after the caller's current event.
// Does nothing when there is no application object (the process is shutting down).
void runOnMain(std::function<void()> work);

// True on the thread that owns the application object.
bool isMainThread();

} // namespace velmora
