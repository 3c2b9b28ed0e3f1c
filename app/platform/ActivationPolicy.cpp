// The process-wide activation policy. Linux has no Dock: an accessory application's ordinary
// windows are made tool windows, which taskbars leave out.
#include "platform/ActivationPolicy.h"

#include <QWidget>

namespace velmora {

namespace {
ActivationPolicy current = ActivationPolicy::accessory;
} // namespace

void setActivationPolicy(ActivationPolicy policy) { current = policy; }

ActivationPolicy activationPolicy() { return current; }

void applyActivationPolicy(QWidget *window)
{
    if (window)
        window->setWindowFlag(Qt::Tool, current == ActivationPolicy::accessory);
}

} // namespace velmora
