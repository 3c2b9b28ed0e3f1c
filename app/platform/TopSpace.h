// Keeps the panel and the sensor above every other window on every desktop. Knows nothing about
// what the windows show.
#pragma once

class QWidget;

namespace velmora::TopSpace {

// Window flags a window needs before it is first shown to live in the top space.
void prepare(QWidget *window);

// Brings the window to the top again. Called after every re-front; a window that has never been
// on screen is skipped.
void add(QWidget *window);

} // namespace velmora::TopSpace
