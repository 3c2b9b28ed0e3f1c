// A scriptable MPRIS player served from the test process on the private bus, for metadata mpv
// cannot produce (http and data artwork addresses, a desktop entry with an alias).
#pragma once
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

namespace velmora::test {

class FakeMprisPlayer : public QDBusVirtualObject {
public:
    explicit FakeMprisPlayer(const QString &busAddress);
    ~FakeMprisPlayer() override;
    bool registered() const { return registered_; }

    QString artUrl;
    QString desktopEntry = QStringLiteral("spotify");
    QStringList calls; // methods called outside the Properties interface (Raise, PlayPause...)

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusConnection connection_;
    bool registered_ = false;
};

} // namespace velmora::test
