// Listens to the keyboard's media keys and asks a handler whether Velmora takes each press.
// A key Velmora does not take is handed to the system's Now Playing player (`passToSystem`),
// which is what the desktop would have done, since the key grab keeps it from anyone else.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/MediaKeyDecision.h"
#include "platform/MediaKeyTap.h"

namespace velmora {

class MediaKeys : public QObject {
public:
    explicit MediaKeys(std::unique_ptr<MediaKeyTap> tap = MediaKeyTap::create(), QObject *parent = nullptr);

    // Decides a fresh press; true when Velmora handled it.
    std::function<bool(MediaKey)> handler;
    // Receives the presses Velmora leaves to the system.
    std::function<void(MediaKey)> passToSystem;

    // Begins listening, or waits for the permission (retried every 3 s). Repeated calls while
    // listening do nothing.
    void start();
    // Stops listening and waiting at once.
    void stop();

    bool isListening() const { return tap_->isListening(); }
    bool isWaitingForPermission() const { return retryTimer_.isActive(); }
    // Listening was asked for and the keys could not be taken (another program holds them).
    bool isBlocked() const { return blocked_; }

private:
    void handle(const MediaKeyGate::Event &event);

    std::unique_ptr<MediaKeyTap> tap_;
    MediaKeyGate gate_;
    QTimer retryTimer_;
    bool blocked_ = false;
};

} // namespace velmora
