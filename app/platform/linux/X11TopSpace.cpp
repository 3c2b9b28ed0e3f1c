// The top space on X11: windows that bypass the window manager (so nothing constrains them off
// the top bar, and they show on every desktop), flagged stay-on-top, and raised again on every
// add, since a bare X server keeps nothing on top by itself.
#include "platform/TopSpace.h"

#include <QWidget>

#include "platform/linux/X11PanelHints.h"

namespace velmora::TopSpace {

void prepare(QWidget *window)
{
    // Under a window manager they are managed as docks rather than bypassing it (X11PanelHints).
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | x11::joinWindowManager(window) |
                           Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
}

void add(QWidget *window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created) || !window->isVisible())
        return;
    window->raise();
}

} // namespace velmora::TopSpace
