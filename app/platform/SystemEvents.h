// Reports system events after which the panel must be re-placed: wake from sleep, a change of
// the current desktop, the session becoming active again. Only reports; acts on nothing.
#pragma once
#include <QObject>
#include <QString>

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
};

} // namespace velmora
