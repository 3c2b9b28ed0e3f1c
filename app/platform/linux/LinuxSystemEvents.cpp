// System events on Linux: logind's PrepareForSleep(false) on the system bus is the wake; our
// logind session's Active property turning true is the session becoming active again; a RandR
// change of the screens (monitors waking and reconnecting) is the screens' wake; a change of the
// root window's _NET_CURRENT_DESKTOP is the desktop ("space") change.
#include "platform/SystemEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <xcb/randr.h>

#include "platform/linux/X11Connection.h"

namespace velmora {

namespace {
const QString login1 = QStringLiteral("org.freedesktop.login1");

class DesktopWatcher : public QAbstractNativeEventFilter {
public:
    explicit DesktopWatcher(SystemEvents *owner) : owner_(owner), desktopAtom_(x11::atom("_NET_CURRENT_DESKTOP"))
    {
        xcb_connection_t *c = x11::connection();
        const xcb_query_extension_reply_t *randr = xcb_get_extension_data(c, &xcb_randr_id);
        if (randr && randr->present) {
            randrEvent_ = randr->first_event;
            // The same mask Qt selects for itself, so its own screen handling is unchanged.
            xcb_randr_select_input(c, x11::rootWindow(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
            xcb_flush(c);
        }
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_PROPERTY_NOTIFY && desktopAtom_ != XCB_NONE) {
            auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (property->atom == desktopAtom_)
                emit owner_->happened(QStringLiteral("NSWorkspaceActiveSpaceDidChangeNotification"));
        } else if (randrEvent_ && (kind == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                   kind == randrEvent_ + XCB_RANDR_NOTIFY)) {
            screensChanged();
        }
        return false;
    }

private:
    // One change of the screens arrives as a burst of events: report it once.
    void screensChanged()
    {
        if (screensPending_)
            return;
        screensPending_ = true;
        QTimer::singleShot(200, owner_, [this] {
            screensPending_ = false;
            emit owner_->happened(QStringLiteral("NSWorkspaceScreensDidWakeNotification"));
        });
    }

    SystemEvents *owner_;
    xcb_atom_t desktopAtom_;
    int randrEvent_ = 0; // the first RandR event code; 0 without RandR
    bool screensPending_ = false;
};

} // namespace

SystemEvents::SystemEvents(QObject *parent) : QObject(parent)
{
    QDBusConnection::systemBus().connect(login1, QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    watchSession();
    if (x11::connection()) {
        auto *watcher = new DesktopWatcher(this);
        QCoreApplication::instance()->installNativeEventFilter(watcher);
        connect(this, &QObject::destroyed, [watcher] {
            QCoreApplication::instance()->removeNativeEventFilter(watcher);
            delete watcher;
        });
    }
}

void SystemEvents::watchSession()
{
    // "auto" is the caller's own session (or the user's display session); its real object path
    // is needed to match the session's signals. Asked without waiting; no logind, no watch.
    QDBusMessage call = QDBusMessage::createMethodCall(login1, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return;
        QDBusConnection::systemBus().connect(login1, reply.value().path(),
                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"), this,
                                             SLOT(sessionChanged(QString,QVariantMap,QStringList)));
    });
}

void SystemEvents::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit happened(QStringLiteral("NSWorkspaceDidWakeNotification"));
}

void SystemEvents::sessionChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface == QLatin1String("org.freedesktop.login1.Session") && changed.value(QStringLiteral("Active")).toBool())
        emit happened(QStringLiteral("NSWorkspaceSessionDidBecomeActiveNotification"));
}

} // namespace velmora
