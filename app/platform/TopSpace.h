// Keeps the panel and the sensor in their own size and place above the windows people work in, on
// every desktop, each at its own level: a window of a higher level always stays above one of a
// lower level. Knows nothing about what the windows show.
#pragma once

class QWidget;

namespace velmora::TopSpace {

// Window flags a window needs before it is first shown to live in the top space, and its level
// there (the panel 1001, the sensor 1002 above it).
void prepare(QWidget *window, int level);

// Brings the window to the top again, below the top space's windows of higher levels. Called
// after every re-front; a window that has never been on screen is skipped.
void add(QWidget *window);

} // namespace velmora::TopSpace
