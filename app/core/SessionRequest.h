// The requests a second start of Velmora sends the running one over the session socket, one line
// each: "settings" (show the settings window) and "media-key <verb>" (act as if that key was
// pressed) and "panel <verb>" (toggle, open or close the panel for the keyboard). Pure text rules; anything else is refused, so the socket does nothing unasked.
#pragma once
#include <QByteArray>
#include <optional>

#include "core/MediaKeyDecision.h"
#include "core/PanelVerb.h"

namespace velmora {

struct SessionRequest {
    enum class Kind { settings, mediaKey, panel };
    Kind kind = Kind::settings;
    MediaKey key = MediaKey::playPause; // for mediaKey
    PanelVerb verb = PanelVerb::toggle; // for panel
};

// The line to send, newline included.
QByteArray sessionRequestLine(const SessionRequest &request);

// Reads one received line (newline included); none for anything that is not exactly a request.
std::optional<SessionRequest> parseSessionRequest(const QByteArray &line);

// The running Velmora's answers: it took the request, or it refused it.
inline constexpr QByteArrayView sessionAnswerTaken = "ok\n";
inline constexpr QByteArrayView sessionAnswerRefused = "refused\n";

} // namespace velmora
