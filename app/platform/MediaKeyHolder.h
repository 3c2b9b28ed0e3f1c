// Which program most likely holds the keyboard's media keys when Velmora could not take them,
// so that the settings window can say where to free them.
#pragma once
#include <QString>
#include <functional>

namespace velmora {

// Looks for a known holder (a desktop's settings daemon or shortcut service). Returns at once;
// `done` runs later on the main thread with its name for the user, empty when none is known.
void findMediaKeyHolder(std::function<void(const QString &holder)> done);

} // namespace velmora
