// Shows one of Velmora's top-level widgets (the panel, the sensor) as a layer surface on the
// native Wayland route. Qt still lays the widget out and paints it, into a backing store it never
// shows; this copies what Qt painted into the surface when the compositor asks for a frame, and
// hands the surface's pointer events (and, while it holds the keyboard, its keys) to the widget's
// window as Qt events, so the widgets, their
// pointer watches and the hover machine work as they do on X11. Follows the widget's geometry,
// visibility and mask, and the outputs; makes the surface again when the compositor closes it.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/wayland/LayerSurface.h"

class QWidget;

namespace velmora::wayland {

class WaylandClient;

class WidgetSurface : public QObject {
    Q_OBJECT
public:
    // `window` must not have been shown yet: from now on it is never shown on screen by Qt.
    // Without `takesPointer` the pointer passes through it (a tool tip).
    WidgetSurface(QWidget *window, WaylandClient &client, const QByteArray &nameSpace, bool takesPointer = true);
    ~WidgetSurface() override;

    // The surface while the widget is shown; null while it is hidden.
    LayerSurface *surface() const { return surface_.get(); }
    // The compositor configured the surface and shows a frame of it.
    bool isMapped() const;
    // A presented frame has waited longer than a few frames for the compositor to ask for the
    // next one: the compositor is not drawing this surface now.
    bool stalled() const;
    // The layer the surface sits on: overlay (above full-screen windows) or top (under them).
    void setLayer(LayerSurface::Layer layer);
    // Asks for the keyboard (a panel opened for it) or gives it up; the surface's keys then
    // reach the window as Qt key events.
    void setKeyboard(bool wanted);
    // The window's backing store changed in `region` (window-local logical pixels): copied and
    // shown with the next frame, once Qt has painted the whole batch.
    void painted(const QRegion &region);
    // The same, outside a Qt paint (an animation's band written straight into the backing
    // store): shown at once, or when the compositor asks for the next frame.
    void paintedDirectly(const QRegion &region);

    // Another surface of ours shows `region` (window-local logical pixels) meanwhile: an
    // animation's band on a thread of its own, which may lie under this surface or over it, so
    // this one shows the region clear. Empty: the window's own pixels again, from the backing
    // store, with the next present after Qt's batch.
    void showElsewhere(const QRegion &region);
    // Runs `done` once the next present is on its way to the compositor, or once the surface
    // went (the window hidden, the connection lost).
    void afterPresent(std::function<void()> done);
    // Where the surface lies: its output (registry name) and its place on it in logical pixels;
    // no output (0) while there is no surface.
    uint32_t output() const { return surface_ ? output_ : 0; }
    QRect frameOnOutput() const { return surface_ ? surface_->frame() : QRect(); }
    LayerSurface::Layer layer() const { return layer_; }

signals:
    // The compositor closed the surface (its output went) and a new one was made.
    void remade();
    // The pointer over the surface, or dragging from it, as delivered to the widget: where (Qt
    // global coordinates) and the buttons held (none once it left).
    void pointerSeen(QPointF global, Qt::MouseButtons buttons);
    void pointerLeft();
    // The surface lost the keyboard focus it had (another surface or window took it).
    void keyboardLeft();
    // The surface was made, moved, resized or put on another layer.
    void placeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void makeSurface(uint32_t output);
    void dropSurface(); // nothing of the window shows any more
    void runAfterPresent();

    void place();
    void configured();
    void present();
    void copyPainted(const QRegion &damage);
    void deliverMouse(int type, QPointF local, Qt::MouseButton button);
    void deliverEnter(QPointF local);
    void deliverLeave();
    void deliverWheel(QPoint angleDelta);
    void deliverKey(int qtKey, Qt::KeyboardModifiers modifiers, bool pressed);

    QPointer<QWidget> window_;
    WaylandClient &client_;
    QByteArray nameSpace_;
    bool takesPointer_;
    std::unique_ptr<LayerSurface> surface_;
    uint32_t output_ = 0;
    LayerSurface::Layer layer_ = LayerSurface::Layer::overlay;
    QImage frame_;      // what the surface shows, at its size x scale
    QRegion input_;     // the input region last sent to the surface
    bool inputSent_ = false;
    QRegion damage_;    // painted by Qt, not yet presented (window-local logical pixels)
    QElapsedTimer presented_; // since the frame the compositor has yet to ask past
    QTimer retry_; // both buffers were still held by the compositor
    bool presentQueued_ = false;
    bool rendering_ = false; // painting the damage ourselves, where Qt keeps no image
    Qt::MouseButtons buttons_;
    QPointF lastLocal_;
    bool keyboard_ = false; // the keyboard is asked for
    QRegion elsewhere_; // shown clear: another surface of ours shows it
    std::vector<std::function<void()>> afterPresent_;
};

} // namespace velmora::wayland
