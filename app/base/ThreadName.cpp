// pthread_setname_np refuses a name over 15 bytes, so the name is cut first.
#include "base/ThreadName.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <string>

namespace velmora {

void nameThisThread(const char *name)
{
    const std::string cut(name, std::min<std::size_t>(std::strlen(name), 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}

} // namespace velmora
