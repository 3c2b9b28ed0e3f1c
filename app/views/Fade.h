// Animates one property of an object to a value, replacing any running animation of that same
// property, so a new open or close starts from what is on screen. No time sets the value at once.
#pragma once
#include <QEasingCurve>
#include <QObject>

namespace velmora {

// Stops a running animation of that property, leaving the value where it is.
void stopAnimation(QObject *target, const char *property);

void animateProperty(QObject *target, const char *property, qreal to, double seconds,
                     const QEasingCurve &curve = QEasingCurve::Linear);

} // namespace velmora
