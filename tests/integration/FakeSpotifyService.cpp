// The fake Spotify MPRIS service: two adaptors (root and player) on one object.
#include "FakeSpotifyService.h"

#include <QDBusAbstractAdaptor>
#include <QMetaObject>
#include <atomic>

namespace velmora::test {

// Publishes a Spotify-like MPRIS player from a thread of its own, with the root and player
// adaptors as children of one plain QObject so that both interfaces share a path. A test fills
// FakeSpotifyState through setTrack and setPlayback, the adaptors read it while answering D-Bus
// calls, and the calls they record come back through calls(). The state's mutex guards this
// traffic between the threads. The constructor exports the object, but clients can find it by name
// only after start().
class FakeRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
public:
    FakeRootAdaptor(QObject *parent, FakeSpotifyState *state) : QDBusAbstractAdaptor(parent), state_(state) {}
    QString identity() const { return QStringLiteral("Spotify"); }
public slots:
    void Raise()
    {
        std::lock_guard lock(state_->mutex);
        state_->calls << QStringLiteral("Raise");
    }

private:
    FakeSpotifyState *state_;
};

// The getters run on the service's thread while a test may be changing the state, so they return
// copies taken under the lock.
class FakePlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(qlonglong Position READ position)
public:
    FakePlayerAdaptor(QObject *parent, FakeSpotifyState *state) : QDBusAbstractAdaptor(parent), state_(state) {}
    QVariantMap metadata() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->metadata;
    }
    QString playbackStatus() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->playbackStatus;
    }
    qlonglong position() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->position;
    }
public slots:
    void PlayPause() { record(QStringLiteral("PlayPause")); }
    void Next() { record(QStringLiteral("Next")); }
    void Previous() { record(QStringLiteral("Previous")); }
    void SetPosition(const QDBusObjectPath &track, qlonglong position)
    {
        // Path /a/1 and position 30000000 are recorded as "SetPosition /a/1 30000000".
        record(QStringLiteral("SetPosition %1 %2").arg(track.path()).arg(position));
    }

private:
    // Takes the lock itself, and std::mutex is not recursive, so a caller must not hold it
    // already.
    void record(const QString &call)
    {
        std::lock_guard lock(state_->mutex);
        state_->calls << call;
    }
    FakeSpotifyState *state_;
};

namespace {
// connectToBus returns the existing connection for a name already in use, so two services need
// different names to have a connection each. The first gets fake-spotify-1.
QString uniqueConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-spotify-%1").arg(++counter);
}
const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
} // namespace

// connectionName_ is declared before bus_ and so is ready when the connection is opened under it.
FakeSpotifyService::FakeSpotifyService(const QString &busAddress)
    : connectionName_(uniqueConnectionName()), bus_(QDBusConnection::connectToBus(busAddress, connectionName_))
{
    object_ = new QObject;
    new FakeRootAdaptor(object_, &state_);
    new FakePlayerAdaptor(object_, &state_);
    // An object with a parent cannot change threads, so object_ has none and is deleted by hand.
    // The adaptors are its children and move with it.
    object_->moveToThread(&thread_);
    thread_.start();
    bus_.registerObject(objectPath, object_, QDBusConnection::ExportAdaptors);
}

// The name goes first, then the object's registration, so that clients stop arriving before
// anything is destroyed.
FakeSpotifyService::~FakeSpotifyService()
{
    stop();
    bus_.unregisterObject(objectPath);
    // The object is deleted on the thread it lives in, which needs that thread's event loop and so
    // must come before quit(). The call blocks until this is done, so the destructor must not run
    // on that thread itself.
    QMetaObject::invokeMethod(object_, [this] { delete object_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    QDBusConnection::disconnectFromBus(connectionName_);
}

// Separate from the constructor, so a test can let the player appear, vanish through stop() and
// return while its state is kept.
bool FakeSpotifyService::start()
{
    return bus_.isConnected() && bus_.registerService(serviceName);
}

void FakeSpotifyService::stop()
{
    bus_.unregisterService(serviceName);
}

// Replaces the whole map under one lock, so a reader never sees a mixture of two tracks. The track
// id is a QVariant and keeps the type the test gives it, and the length is sent as an unsigned
// 64-bit number.
void FakeSpotifyService::setTrack(const QVariant &trackID, const QString &title, const QStringList &artists,
                                  const QString &album, qlonglong lengthUs, const QString &artUrl)
{
    std::lock_guard lock(state_.mutex);
    state_.metadata = {{QStringLiteral("mpris:trackid"), trackID},
                       {QStringLiteral("xesam:title"), title},
                       {QStringLiteral("xesam:artist"), artists},
                       {QStringLiteral("xesam:album"), album},
                       {QStringLiteral("mpris:length"), QVariant::fromValue(quint64(lengthUs))},
                       {QStringLiteral("mpris:artUrl"), artUrl}};
}

// Sets both values under one lock and sends no change signal, so a client sees them when it next
// asks.
void FakeSpotifyService::setPlayback(const QString &status, qlonglong positionUs)
{
    std::lock_guard lock(state_.mutex);
    state_.playbackStatus = status;
    state_.position = positionUs;
}

// Returns a copy of everything recorded since construction; the list is not cleared.
QStringList FakeSpotifyService::calls()
{
    std::lock_guard lock(state_.mutex);
    return state_.calls;
}

} // namespace velmora::test

#include "FakeSpotifyService.moc"
