// A second sway 1.7 running inside a headless one (its wayland backend), as the same session
// user: its outputs are windows of the outer sway, so closing such a window takes an output away,
// which the headless backend alone cannot do. Stops exactly the process it started.
#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

#include "SwaySession.h"
#include "support/SessionUser.h"

namespace velmora::test {

class NestedSway {
public:
    NestedSway(const SessionUser &user, const SwaySession &outer);
    ~NestedSway();
    NestedSway(const NestedSway &) = delete;
    NestedSway &operator=(const NestedSway &) = delete;

    // Empty when the inner sway is up with its first output (WL-1), else what failed.
    const QString &failure() const { return failure_; }
    // The absolute path of the inner sway's Wayland socket.
    const QString &waylandSocket() const { return waylandSocket_; }
    QString swaymsg(const QStringList &args) const;
    // Takes output `name` (e.g. "WL-1") away, as unplugging a screen does.
    bool unplug(const QString &name) const;

private:
    const SessionUser &user_;
    const SwaySession &outer_;
    QString failure_;
    QProcess sway_;
    QString socket_; // SWAYSOCK
    QString waylandSocket_;
};

} // namespace velmora::test
