// The widget mirror.
#include "platform/wayland/WidgetSurface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

#include "core/OutputChoice.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandClient.h"

namespace velmora::wayland {

namespace {
constexpr int retryMs = 16; // both buffers were still held by the compositor
constexpr int stallMs = 100; // six frames at 60 Hz
} // namespace

WidgetSurface::WidgetSurface(QWidget *window, WaylandClient &client, const QByteArray &nameSpace, bool takesPointer)
    : window_(window), client_(client), nameSpace_(nameSpace), takesPointer_(takesPointer)
{
    window->setAttribute(Qt::WA_DontShowOnScreen);
    retry_.setSingleShot(true);
    retry_.setInterval(retryMs);
    connect(&retry_, &QTimer::timeout, this, &WidgetSurface::present);
    window->installEventFilter(this);
    qApp->installEventFilter(this); // the paint events of the window's children
    connect(&client, &WaylandClient::ready, this, &WidgetSurface::follow);
    connect(&client, &WaylandClient::outputsChanged, this, &WidgetSurface::follow);
    connect(&client, &WaylandClient::lost, this, &WidgetSurface::dropSurface);
    if (window->isVisible())
        follow();
}

WidgetSurface::~WidgetSurface()
{
    if (surface_)
        disconnect(surface_.get(), nullptr, this, nullptr); // its last leave finds nobody half gone
}

bool WidgetSurface::isMapped() const { return surface_ && surface_->isMapped(); }

bool WidgetSurface::stalled() const
{
    return surface_ && surface_->waitingForFrame() && presented_.isValid() && presented_.elapsed() > stallMs;
}

bool WidgetSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (!window_)
        return false;
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
            QTimer::singleShot(0, this, &WidgetSurface::follow); // once Qt has placed it
            break;
        case QEvent::Hide:
            dropSurface();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            QTimer::singleShot(0, this, &WidgetSurface::follow); // after the widget's own handling (its mask)
            break;
        default:
            break;
        }
    }
    if (event->type() == QEvent::Paint && watched->isWidgetType() && !rendering_) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == window_)
            painted(static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(window_, QPoint())));
    }
    return false;
}

void WidgetSurface::painted(const QRegion &region)
{
    damage_ += region;
    if (!presentQueued_) {
        presentQueued_ = true; // after Qt has painted the whole batch
        QMetaObject::invokeMethod(this, &WidgetSurface::present, Qt::QueuedConnection);
    }
}

void WidgetSurface::paintedDirectly(const QRegion &region)
{
    damage_ += region;
    if (!presentQueued_)
        present(); // no batch to wait for: one band, whole
}

void WidgetSurface::showElsewhere(const QRegion &region)
{
    if (region == elsewhere_)
        return;
    const QRegion changed = region ^ elsewhere_;
    elsewhere_ = region;
    painted(changed);
}

void WidgetSurface::afterPresent(std::function<void()> done)
{
    afterPresent_.push_back(std::move(done));
    if (!surface_)
        runAfterPresent();
}

void WidgetSurface::runAfterPresent()
{
    for (const auto &done : std::exchange(afterPresent_, {}))
        done();
}

void WidgetSurface::dropSurface()
{
    surface_.reset();
    runAfterPresent();
}

void WidgetSurface::follow()
{
    if (!window_ || !window_->isVisible() || !client_.isReady() || client_.isLost()) {
        dropSurface();
        return;
    }
    std::vector<OutputArea> areas;
    for (const WaylandOutput &o : client_.outputs())
        areas.push_back({o.global, o.logical});
    const std::optional<uint32_t> output = outputForFrame(window_->geometry(), areas);
    if (!output) {
        dropSurface();
        return;
    }
    if (!surface_ || surface_->isClosed() || *output != output_)
        makeSurface(*output);
    place();
}

void WidgetSurface::setLayer(LayerSurface::Layer layer)
{
    if (layer == layer_)
        return;
    layer_ = layer;
    if (surface_ && !surface_->setLayer(layer)) {
        surface_.reset(); // an older layer shell: a new surface on the new layer
        follow();
    }
    emit placeChanged();
}

void WidgetSurface::makeSurface(uint32_t output)
{
    surface_ = std::make_unique<LayerSurface>(client_, output, nameSpace_, layer_);
    output_ = output;
    emit placeChanged();
    frame_ = QImage();
    inputSent_ = false;
    LayerSurface *s = surface_.get();
    connect(s, &LayerSurface::configured, this, &WidgetSurface::configured);
    connect(s, &LayerSurface::scaleChanged, this, &WidgetSurface::configured);
    connect(s, &LayerSurface::frameDone, this, &WidgetSurface::present);
    connect(s, &LayerSurface::closed, this, [this] {
        // Not from inside the surface's own signal: it is deleted here.
        QTimer::singleShot(0, this, [this] {
            surface_.reset();
            follow();
            if (surface_)
                emit remade();
        });
    });
    connect(s, &LayerSurface::pointerEntered, this, &WidgetSurface::deliverEnter);
    connect(s, &LayerSurface::pointerMoved, this, [this](QPointF local) { deliverMouse(QEvent::MouseMove, local, Qt::NoButton); });
    connect(s, &LayerSurface::pointerLeft, this, &WidgetSurface::deliverLeave);
    connect(s, &LayerSurface::buttonChanged, this, [this](Qt::MouseButton button, bool pressed) {
        buttons_.setFlag(button, pressed);
        deliverMouse(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, lastLocal_, button);
    });
    connect(s, &LayerSurface::scrolled, this, &WidgetSurface::deliverWheel);
    connect(s, &LayerSurface::keyChanged, this, &WidgetSurface::deliverKey);
    connect(s, &LayerSurface::keyboardLeft, this, &WidgetSurface::keyboardLeft);
    if (keyboard_)
        s->setKeyboardInteractive(true); // goes with the first commit
}

void WidgetSurface::setKeyboard(bool wanted)
{
    if (keyboard_ == wanted)
        return;
    keyboard_ = wanted;
    if (!surface_)
        return; // the surface made when the window shows asks for it
    if (!wanted) {
        surface_->setKeyboardInteractive(false);
        return;
    }
    // Compositors give an on-demand surface the focus when it maps (sway, for one, not when a
    // mapped surface changes its mind): a surface made again asks from its first commit.
    surface_.reset();
    follow();
}

void WidgetSurface::deliverKey(int qtKey, Qt::KeyboardModifiers modifiers, bool pressed)
{
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle)
        return;
    QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers);
    QCoreApplication::sendEvent(handle, &event);
}

void WidgetSurface::place()
{
    const std::optional<WaylandOutput> output = client_.output(output_);
    if (!surface_ || !output || !window_)
        return;
    const QRect onOutput = window_->geometry().translated(-output->logical.topLeft());
    if (surface_->frame() != onOutput) {
        surface_->setFrame(onOutput);
        emit placeChanged();
    }
    // Only what the widget draws takes the pointer; sent when it changes, not on every step of an
    // animation.
    const QRegion input = !takesPointer_ ? QRegion() : window_->mask().isEmpty() ? QRegion(window_->rect()) : window_->mask();
    if (!inputSent_ || input != input_) {
        surface_->setInputRegion(input);
        input_ = input;
        inputSent_ = true;
    }
}

void WidgetSurface::configured()
{
    if (!surface_ || !surface_->isConfigured() || !window_)
        return;
    const int scale = surface_->scale();
    frame_ = QImage(surface_->configuredSize() * scale, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(scale);
    frame_.fill(Qt::transparent);
    damage_ = QRegion(window_->rect()); // a new buffer takes everything Qt has painted
    present();
}

void WidgetSurface::present()
{
    presentQueued_ = false;
    if (!surface_ || frame_.isNull() || damage_.isEmpty() || surface_->waitingForFrame())
        return; // the next frameDone or configure brings it here again
    if (!surface_->fits(frame_))
        return; // drawn for an older size: the configure for the newest brings it here again
    const QRegion damage = damage_ & QRect(QPoint(), surface_->configuredSize());
    copyPainted(damage);
    if (surface_->present(frame_, damage)) {
        damage_ = QRegion();
        presented_.start();
        runAfterPresent();
    }
    else
        retry_.start(); // one pending retry, however often it failed
}

void WidgetSurface::copyPainted(const QRegion &damage)
{
    QPainter painter(&frame_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QBackingStore *store = window_->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
        // What Qt has just painted, copied: the widgets paint once, as on X11.
        const QImage &painted = *static_cast<QImage *>(device);
        const double ratio = painted.devicePixelRatio();
        for (const QRect &r : damage)
            painter.drawImage(QRectF(r), painted, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    } else {
        // Qt keeps its pixels elsewhere: the damaged part is painted once more, here.
        for (const QRect &r : damage)
            painter.fillRect(r, Qt::transparent);
        painter.end();
        rendering_ = true; // these paint events are ours, not news
        window_->render(&frame_, QPoint(), damage, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        rendering_ = false;
        painter.begin(&frame_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    for (const QRect &r : damage & elsewhere_)
        painter.fillRect(r, Qt::transparent);
}

void WidgetSurface::deliverEnter(QPointF local)
{
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle)
        return;
    lastLocal_ = local;
    QEnterEvent enter(local, local, window_->mapToGlobal(local));
    QCoreApplication::sendEvent(handle, &enter);
    deliverMouse(QEvent::MouseMove, local, Qt::NoButton);
}

void WidgetSurface::deliverMouse(int type, QPointF local, Qt::MouseButton button)
{
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle)
        return;
    lastLocal_ = local;
    const QPointF global = window_->mapToGlobal(local);
    emit pointerSeen(global, buttons_);
    QMouseEvent event(QEvent::Type(type), local, global, button, buttons_, QApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &event);
}

void WidgetSurface::deliverLeave()
{
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    buttons_ = {};
    if (!handle)
        return;
    emit pointerSeen(window_->mapToGlobal(lastLocal_), buttons_);
    emit pointerLeft();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(handle, &leave);
}

void WidgetSurface::deliverWheel(QPoint angleDelta)
{
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle)
        return;
    QWheelEvent wheel(lastLocal_, window_->mapToGlobal(lastLocal_), QPoint(), angleDelta, buttons_,
                      QApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &wheel);
}

} // namespace velmora::wayland
