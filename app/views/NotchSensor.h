// A small, practically invisible window over the strip behind the notch that reports the
// pointer entering it (or clicking in it). A second way to open the panel that needs neither the
// hover timer nor pointer polling. Reports only; decides nothing.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "core/Rect.h"

namespace velmora {

class DisplayBackend;
class TopSpaceWindow;

class NotchSensor {
public:
    static constexpr int level = 1002; // one above the panel

    explicit NotchSensor(DisplayBackend &display);
    ~NotchSensor();

    std::function<void()> onEnter;  // the pointer entered, or clicked
    std::function<void()> onExit;

    // Shows the sensor over `r` (global bottom-left points) made 1 pt taller, or hides it when
    // `r` is empty.
    void place(const Rect &r);

    QWidget *window() const;

private:
    std::unique_ptr<TopSpaceWindow> window_;
};

} // namespace velmora
