// The media keys grabbed on X11, for desktops where no settings daemon holds them.
#pragma once
#include "platform/MediaKeyTap.h"

namespace velmora {

std::unique_ptr<MediaKeyTap> makeX11MediaKeyTap();

} // namespace velmora
