// The textual description of a PlayerState used inside log lines ("track(spotify: Title by
// Artist)", "notRunning", ...).
#pragma once
#include <QString>

#include "core/Media.h"

namespace velmora {

QString describe(const PlayerState &state);

} // namespace velmora
