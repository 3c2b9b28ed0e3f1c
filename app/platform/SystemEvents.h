// Reports system events after which the panel must be re-placed: wake from sleep, the screens
// waking (a change of the screen configuration), a change of the current desktop, the session
// becoming active again (a user switch back, an unlock). Only reports; acts on nothing.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velmora {

class SystemEvents : public QObject {
    Q_OBJECT
public:
    explicit SystemEvents(QObject *parent = nullptr);

signals:
    // `name` names the event in the log ("NSWorkspaceDidWakeNotification", ...).
    void happened(const QString &name);

private slots:
    void prepareForSleep(bool sleeping); // logind's signal on the system bus
    // Property changes of our own logind session.
    void sessionChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void watchSession();
};

} // namespace velmora
