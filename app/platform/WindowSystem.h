// Facts about the window system that change how the panel is drawn and checked.
// Reads only.
#pragma once

class QWidget;

namespace velmora::WindowSystem {

// A compositing manager runs, so translucent windows blend with what lies below them.
bool compositorRunning();

// The window is mapped and viewable on screen (some part of it can be seen).
bool isOnScreen(const QWidget *window);

} // namespace velmora::WindowSystem
