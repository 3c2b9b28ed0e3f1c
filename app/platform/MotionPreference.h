// What the desktop's settings say about animations (the facts behind "less motion"), read at
// start and again whenever one of those settings changes, reported on the main thread. Reads
// only: the rule is core/ReducedMotion's, the effects the controller's.
#pragma once
#include <QObject>

#include "core/ReducedMotion.h"

namespace velmora {

class MotionPreference : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The system's reader (on Linux GNOME's gsettings, KDE's kdeglobals, GTK's settings.ini).
    static MotionPreference *create(QObject *parent);

    // Reads now, then after every change of a watched setting; each reading ends in `read`.
    virtual void start() = 0;

signals:
    void read(const velmora::MotionFacts &facts);
};

} // namespace velmora
