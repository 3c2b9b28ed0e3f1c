// What the panel says when no track is shown: the title, detail and optional button for each
// non-track player state. Pure; the render step passes the result to the player view.
#pragma once
#include <QString>
#include <optional>

#include "core/Media.h"

namespace velmora {

struct StateMessage {
    QString title;
    QString detail;
    std::optional<QString> button;
};

// Nothing for a track. `youtubeOn`: either browser's YouTube preference is on.
std::optional<StateMessage> stateMessage(const PlayerState &state, bool youtubeOn);

} // namespace velmora
