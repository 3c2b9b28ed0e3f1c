// Property animations that replace each other.
#include "views/Fade.h"

#include <QPropertyAnimation>

namespace velmora {

// Running animations are looked up among the target's direct children, which works because
// animateProperty makes the target the parent of each animation it creates. It stops the old
// animation of a property before starting another, so the two do not both write it.
void stopAnimation(QObject *target, const char *property)
{
    for (auto *running : target->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
        if (running->propertyName() == property)
            running->stop(); // deleted by DeleteWhenStopped
}

void animateProperty(QObject *target, const char *property, qreal to, double seconds, const QEasingCurve &curve)
{
    stopAnimation(target, property);
    if (seconds <= 0) {
        target->setProperty(property, to);
        return;
    }
    auto *animation = new QPropertyAnimation(target, property, target);
    // With no start value set, the animation begins at the property's value when it starts.
    animation->setEndValue(to);
    animation->setDuration(int(seconds * 1000));
    animation->setEasingCurve(curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace velmora
