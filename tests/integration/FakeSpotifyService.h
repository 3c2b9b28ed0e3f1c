// A stand-in for the Spotify desktop app's MPRIS service, exported under
// org.mpris.MediaPlayer2.spotify on a given bus from its own thread (so a caller on the test's
// main thread may block on it). Records every method call it receives.
#pragma once
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <mutex>

namespace velmora::test {

// What the fake player reports and what it was asked; shared between threads.
struct FakeSpotifyState {
    std::mutex mutex;
    QVariantMap metadata;
    QString playbackStatus = QStringLiteral("Stopped");
    qlonglong position = 0;
    QStringList calls; // "PlayPause", "SetPosition <path> <microseconds>", "Raise", ...
};

class FakeSpotifyService {
public:
    explicit FakeSpotifyService(const QString &busAddress);
    ~FakeSpotifyService();

    // Takes or gives up the well-known name; true on success.
    bool start();
    void stop();

    void setTrack(const QVariant &trackID, const QString &title, const QStringList &artists, const QString &album,
                  qlonglong lengthUs, const QString &artUrl);
    void setPlayback(const QString &status, qlonglong positionUs);
    QStringList calls();

private:
    QString connectionName_;
    QDBusConnection bus_;
    QThread thread_;
    QObject *object_ = nullptr;
    FakeSpotifyState state_;
};

} // namespace velmora::test
