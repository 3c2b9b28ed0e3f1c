// The Spotify transport on Linux: Spotify's MPRIS service (org.mpris.MediaPlayer2.spotify) read
// into the same eight-field reply as its AppleScript, and the commands as MPRIS calls. Every
// call blocks its thread for at most 1.5 s: make them on OSA::queue(), never on the main thread.
#pragma once
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <memory>

#include "platform/SpotifyTransport.h"

namespace velmora {

class MprisSpotifyTransport : public QObject, public SpotifyTransport {
    Q_OBJECT
public:
    static constexpr const char *busName = "org.mpris.MediaPlayer2.spotify";
    static constexpr int callTimeoutMs = 1500;

    // Create it on the thread that keeps it (the running state is watched there); whoever
    // drops the last reference, it is destroyed on that thread.
    static std::shared_ptr<MprisSpotifyTransport> create(const QDBusConnection &bus);

    // While the bus name has an owner. Never blocks; asked on the owning thread, it also asks
    // the bus again now and then, in case an owner change slipped past the watcher.
    bool isRunning() const override;
    OSAResult readReply() override;
    void perform(const SpotifyCommand &command) override;

    // Raises a running Spotify, else starts its desktop entry. Blocks: call it on OSA::queue().
    void open();

private:
    explicit MprisSpotifyTransport(const QDBusConnection &bus);
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {});
    void seek(double seconds);
    // Asks the bus whether the name has an owner; the answer lands later on this thread.
    void askOwner() const;

    QDBusConnection bus_;
    std::atomic<bool> running_{false};
    mutable QElapsedTimer sinceAsked_;
};

} // namespace velmora
