// Where media-key events come from. The tap owns the system hook (an X11 key grab on Linux,
// an event tap on macOS); it decides nothing and sends nothing.
#pragma once
#include <functional>
#include <memory>

#include "core/MediaKeyDecision.h"

namespace velmora {

class MediaKeyTap {
public:
    using Listener = std::function<void(const MediaKeyGate::Event &)>;
    virtual ~MediaKeyTap() = default;

    // Starts delivering media-key events to `listener`; false when the hook cannot be installed
    // (another program holds the keys).
    virtual bool start(Listener listener) = 0;
    // Releases the hook at once.
    virtual void stop() = 0;
    virtual bool isListening() const = 0;
    // True when the process may watch the keyboard (always on Linux).
    virtual bool isTrusted() const = 0;

    // The tap of this platform (its log line names the route the keys take).
    static std::unique_ptr<MediaKeyTap> create();
    // True when no tap of this session can see the keys while another program has focus (a
    // Wayland compositor without a settings daemon): users bind them to `velmora --media-key`.
    // Known once create() has run.
    static bool keysNeedBinding();
};

} // namespace velmora
