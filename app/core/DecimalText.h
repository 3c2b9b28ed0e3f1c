// Numbers as text for other programs: the shortest decimal that reads back as the same double.
#pragma once
#include <QString>

namespace velmora {

// 61.5 gives "61.5", 61 gives "61.0", 0.1 gives "0.1", 1e21 gives "1e+21".
QString shortestDecimalText(double value);

} // namespace velmora
