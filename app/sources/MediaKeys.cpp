// Media-key listening: start/stop, the permission wait, and routing each press.
#include "sources/MediaKeys.h"

#include "base/Log.h"

namespace velmora {

MediaKeys::MediaKeys(std::unique_ptr<MediaKeyTap> tap, QObject *parent)
    : QObject(parent), tap_(std::move(tap))
{
    retryTimer_.setInterval(3000);
    connect(&retryTimer_, &QTimer::timeout, this, [this] {
        if (tap_->isTrusted()) {
            retryTimer_.stop();
            start();
        }
    });
}

void MediaKeys::start()
{
    if (tap_->isListening())
        return;
    const bool trusted = tap_->isTrusted();
    logLine(QStringLiteral("Media keys: Accessibility permission %1").arg(trusted ? QStringLiteral("granted") : QStringLiteral("MISSING")));
    if (!trusted) {
        if (!retryTimer_.isActive())
            retryTimer_.start();
        return;
    }
    blocked_ = !tap_->start([this](const MediaKeyGate::Event &event) { handle(event); });
    if (blocked_) {
        logLine(QStringLiteral("Media keys: could not create the event tap"));
        return;
    }
    logLine(QStringLiteral("Media keys: listening"));
}

void MediaKeys::stop()
{
    retryTimer_.stop();
    tap_->stop();
    blocked_ = false;
}

void MediaKeys::handle(const MediaKeyGate::Event &event)
{
    std::optional<MediaKey> pressed;
    const std::optional<bool> taken = gate_.handle(
        event, [this](MediaKey key) { return handler ? handler(key) : false; },
        [&](MediaKey key, bool handled) {
            logLine(QStringLiteral("Media key %1 pressed -> %2")
                        .arg(keyName(key), handled ? QStringLiteral("Velmora handled it") : QStringLiteral("left to macOS")));
            if (!event.repeat)
                pressed = key;
        });
    // The grab keeps every media key from the desktop: a fresh press Velmora does not take goes
    // to the system's player. Repeats and releases follow their press and send nothing more.
    if (taken && !*taken && pressed && passToSystem)
        passToSystem(*pressed);
}

} // namespace velmora
