// Whether the application shows in the taskbar ("regular") or only as the panel and the status
// item ("accessory"). Windows that could appear in a taskbar ask here before they are shown.
#pragma once

class QWidget;

namespace velmora {

enum class ActivationPolicy { regular, accessory };

void setActivationPolicy(ActivationPolicy policy);
ActivationPolicy activationPolicy();

// Keeps an ordinary window (settings) off the taskbar under the accessory policy.
void applyActivationPolicy(QWidget *window);

} // namespace velmora
