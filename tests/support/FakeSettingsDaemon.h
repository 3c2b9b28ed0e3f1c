// A desktop settings daemon's media-key service, served from the test process on the private
// bus as GNOME's is: it records who asks for the keys and sends MediaPlayerKeyPressed on demand.
#pragma once
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>

namespace velmora::test {

class FakeSettingsDaemon : public QDBusVirtualObject {
public:
    explicit FakeSettingsDaemon(const QString &busAddress);
    ~FakeSettingsDaemon() override;
    bool registered() const { return registered_; }

    // Calls received, written "Method(arg, arg)", e.g. "GrabMediaPlayerKeys(Velmora, 0)".
    QStringList calls;
    // Signals a key press for `application` (key: "Play", "Next", "Stop"...).
    void press(const QString &application, const QString &key);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString connectionName_;
    QDBusConnection connection_;
    bool registered_ = false;
};

} // namespace velmora::test
