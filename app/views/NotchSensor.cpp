// The sensor window.
#include "views/NotchSensor.h"

#include <QPainter>

#include "core/ScreenCoordinates.h"
#include "platform/Screens.h"
#include "platform/TopSpace.h"
#include "platform/WindowSystem.h"

namespace velmora {

namespace {
class SensorView : public QWidget {
public:
    explicit SensorView(NotchSensor *owner) : owner_(owner), translucent_(WindowSystem::compositorRunning())
    {
        TopSpace::prepare(this, NotchSensor::level);
        setWindowTitle(QStringLiteral("Velmora sensor"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground, translucent_);
    }

protected:
    void enterEvent(QEnterEvent *) override { fire(owner_->onEnter); }
    void mousePressEvent(QMouseEvent *) override { fire(owner_->onEnter); }
    void leaveEvent(QEvent *) override { fire(owner_->onExit); }

    void paintEvent(QPaintEvent *) override
    {
        // Never fully transparent: the window system passes events through fully clear pixels.
        // Without a compositor there is no blending, and black matches the notch.
        QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, translucent_ ? 0.02f : 1.0f));
    }

private:
    static void fire(const std::function<void()> &callback)
    {
        if (callback)
            callback();
    }

    NotchSensor *owner_;
    bool translucent_;
};
} // namespace

NotchSensor::NotchSensor() : window_(std::make_unique<SensorView>(this)) {}

NotchSensor::~NotchSensor() = default;

void NotchSensor::place(const Rect &r)
{
    if (r.isEmpty()) {
        window_->hide();
        return;
    }
    const QRect target = toQt(r.tallerBy(1), Screens::primaryTop());
    if (window_->geometry() != target)
        window_->setGeometry(target);
    if (!window_->isVisible())
        window_->show();
    TopSpace::add(window_.get());
}

} // namespace velmora
