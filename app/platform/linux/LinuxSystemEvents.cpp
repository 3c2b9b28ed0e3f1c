// System events on Linux: logind's PrepareForSleep(false) on the system bus is the wake, a change
// of the root window's _NET_CURRENT_DESKTOP is the desktop ("space") change.
#include "platform/SystemEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>

#include "platform/linux/X11Connection.h"

namespace velmora {

namespace {
class DesktopWatcher : public QAbstractNativeEventFilter {
public:
    explicit DesktopWatcher(SystemEvents *owner) : owner_(owner), desktopAtom_(x11::atom("_NET_CURRENT_DESKTOP")) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || desktopAtom_ == XCB_NONE)
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
        if (property->atom == desktopAtom_)
            emit owner_->happened(QStringLiteral("NSWorkspaceActiveSpaceDidChangeNotification"));
        return false;
    }

private:
    SystemEvents *owner_;
    xcb_atom_t desktopAtom_;
};

} // namespace

SystemEvents::SystemEvents(QObject *parent) : QObject(parent)
{
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    if (x11::connection()) {
        auto *watcher = new DesktopWatcher(this);
        QCoreApplication::instance()->installNativeEventFilter(watcher);
        connect(this, &QObject::destroyed, [watcher] {
            QCoreApplication::instance()->removeNativeEventFilter(watcher);
            delete watcher;
        });
    }
}

void SystemEvents::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit happened(QStringLiteral("NSWorkspaceDidWakeNotification"));
}

} // namespace velmora
