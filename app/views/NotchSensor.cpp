// The sensor window.
#include "views/NotchSensor.h"

#include <QPainter>

#include "core/ScreenCoordinates.h"
#include "platform/Screens.h"
#include "views/TopSpaceWindow.h"

namespace velmora {

namespace {
// Turns pointer events on a nearly clear window into the owner's callbacks. The view keeps a
// pointer to its NotchSensor and reads the callbacks at each event, so they can be set or changed
// after construction. Entering and clicking both fire onEnter, so one visit can report it more
// than once.
class SensorView : public TopSpaceWindow {
public:
    SensorView(NotchSensor *owner, DisplayBackend &display) : TopSpaceWindow(display, NotchSensor::level), owner_(owner)
    {
        setWindowTitle(QStringLiteral("Velmora sensor"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground, translucent());
    }

protected:
    void enterEvent(QEnterEvent *) override { fire(owner_->onEnter); }
    void mousePressEvent(QMouseEvent *) override { fire(owner_->onEnter); }
    void leaveEvent(QEvent *) override { fire(owner_->onExit); }

    void paintEvent(QPaintEvent *) override
    {
        // Never fully transparent: the window system passes events through fully clear pixels.
        // Without a compositor there is no blending, and black matches the notch.
        QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, translucent() ? 0.02f : 1.0f));
    }

private:
    static void fire(const std::function<void()> &callback)
    {
        if (callback)
            callback();
    }

    NotchSensor *owner_;
};
} // namespace

NotchSensor::NotchSensor(DisplayBackend &display) : window_(std::make_unique<SensorView>(this, display)) {}

// Defined here because the header only forward-declares TopSpaceWindow, and unique_ptr needs the
// complete type to delete it.
NotchSensor::~NotchSensor() = default;

QWidget *NotchSensor::window() const { return window_.get(); }

void NotchSensor::place(const Rect &r)
{
    if (r.isEmpty()) {
        window_->hide();
        return;
    }
    const QRect target = toQt(r.tallerBy(1), Screens::primaryTop());
    // Skips the geometry call when nothing moved, so place() can be repeated with the same
    // rectangle; the window is still brought to the top each time.
    if (window_->geometry() != target)
        window_->setGeometry(target);
    window_->showOnTop();
}

} // namespace velmora
