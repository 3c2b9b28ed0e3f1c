// The script error numbers that mean "the user has not allowed Velmora to control this app":
// -1743 (refused) and -1744 (consent pending). Every other number is a plain failure.
#pragma once

namespace velmora {

inline bool isAutomationRefusal(int errorCode)
{
    return errorCode == -1743 || errorCode == -1744;
}

} // namespace velmora
