// A scriptable MPRIS player served from the test process on the private bus, for what mpv cannot
// produce: http and data artwork addresses, a missing or aliased desktop entry, an Identity of its
// own, a player that never answers, change signals on demand and a flood of them. Its play/pause
// and next act on its own state.
#pragma once
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <optional>

namespace velmora::test {

class FakeMprisPlayer : public QDBusVirtualObject {
public:
    // Served as org.mpris.MediaPlayer2.<suffix>.
    explicit FakeMprisPlayer(const QString &busAddress, const QString &suffix = QStringLiteral("fake"));
    ~FakeMprisPlayer() override;
    bool registered() const { return registered_; }
    QString busName() const { return QStringLiteral("org.mpris.MediaPlayer2.") + suffix_; }

    QString artUrl;
    QString url; // xesam:url, published only when set
    std::optional<QString> desktopEntry = QStringLiteral("spotify"); // none: the property is absent
    QString identity = QStringLiteral("Fake");
    QString title = QStringLiteral("Fake Song");
    bool playing = true;
    bool hangs = false;  // takes every message and never answers
    QStringList calls;   // methods called outside the Properties interface (Raise, PlayPause...)
    int questions = 0;   // Properties Get and GetAll calls answered

    // Signals PropertiesChanged of `interface` with the current PlaybackStatus and Metadata.
    void announce(const QString &interface = QStringLiteral("org.mpris.MediaPlayer2.Player"));
    // Signals Seeked to `seconds`.
    void seeked(double seconds);
    // From now on signals a new title ("<title> 1", "<title> 2"...) `perSecond` times a second, in
    // batches every 10 ms or so (while the test's loop runs); 0 stops. `announced` counts the
    // signals sent.
    void flood(int perSecond);
    int announced = 0;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QVariantMap playerProperties() const;

    QString suffix_;
    QTimer flood_;
    QElapsedTimer floodClock_;
    QString floodBase_;
    qint64 floodPerSecond_ = 0;
    qint64 floodSent_ = 0;
    QString connectionName_;
    QDBusConnection connection_;
    bool registered_ = false;
};

} // namespace velmora::test
