// A scriptable MPRIS player served from the test process on the private bus, for what mpv cannot
// produce: http and data artwork addresses, a missing or aliased desktop entry, an Identity of its
// own, a player that never answers. Its play/pause and next act on its own state.
#pragma once
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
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

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString suffix_;
    QString connectionName_;
    QDBusConnection connection_;
    bool registered_ = false;
};

} // namespace velmora::test
