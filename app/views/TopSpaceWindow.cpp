// A window in the top space, through the display backend.
#include "views/TopSpaceWindow.h"

#include "platform/DisplayBackend.h"

namespace velmora {

// The compositor is asked once, here, so translucent_ does not follow one that starts or stops
// later. The display is held by reference and must outlive the window.
TopSpaceWindow::TopSpaceWindow(DisplayBackend &display, int level)
    : display_(display), translucent_(display.compositorRunning())
{
    display_.prepare(this, level);
}

void TopSpaceWindow::showOnTop()
{
    if (!isVisible())
        show();
    // Also runs for a window already visible, bringing it back to the top.
    display_.raise(this);
}

bool TopSpaceWindow::wantsFrames() const { return display_.wantsFrames(this); }

bool TopSpaceWindow::showDirect(const QRect &deviceRect, const QImage &pixels)
{
    return display_.showDirect(this, deviceRect, pixels);
}

std::unique_ptr<DirectSink> TopSpaceWindow::directSink()
{
    return display_.directSink(this);
}

const TopSpaceWindow *TopSpaceWindow::of(const QWidget *widget)
{
    // window() gives the top-level ancestor, or the widget itself.
    return widget ? dynamic_cast<const TopSpaceWindow *>(widget->window()) : nullptr;
}

TopSpaceWindow *TopSpaceWindow::of(QWidget *widget)
{
    return widget ? dynamic_cast<TopSpaceWindow *>(widget->window()) : nullptr;
}

} // namespace velmora
