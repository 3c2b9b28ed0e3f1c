// One surface on the compositor's overlay layer (or the top layer, which compositors keep under
// full-screen windows), anchored to the top-left of one output: never managed, never pushing
// windows aside, taking the keyboard only when asked to. Shows the frames it is handed
// through two shared-memory buffers, paced by the compositor's frame callbacks, and reports the
// pointer over it. Decides nothing about what it shows or where.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <memory>

#include "core/BufferRefresh.h"
#include "core/SurfaceSizing.h"
#include "platform/wayland/Owned.h"

namespace velmora::wayland {

class ShmBuffer;
class WaylandClient;

class LayerSurface : public QObject {
    Q_OBJECT
public:
    // On the output with registry name `outputGlobal` (the compositor chooses when it names none
    // it knows). Nothing shows, and no configure comes, before the first setFrame(). Closed from
    // the start when the compositor offers no layer shell.
    enum class Layer { top, overlay };
    LayerSurface(WaylandClient &client, uint32_t outputGlobal, const QByteArray &nameSpace, Layer on = Layer::overlay,
                 QObject *parent = nullptr);
    ~LayerSurface() override;

    // Moves the surface to `layer` (set_layer, layer shell version 2); false where the compositor's
    // layer shell is older: then only a new surface can sit on another layer.
    bool setLayer(Layer layer);

    // Size and place in logical pixels relative to the output's top-left. The first frame asks the
    // compositor for its configure; later a move alone shows at once, while a new size (and place)
    // waits for the picture drawn for it: configured() comes on the next turn of the event loop,
    // and the next present shows size, place and picture together.
    void setFrame(const QRect &onOutput);
    QRect frame() const { return frame_; }
    // Only this part (surface-local logical pixels) takes pointer input; clicks elsewhere reach
    // what is below.
    void setInputRegion(const QRegion &local);

    // Asks for the keyboard focus (on demand where the layer shell offers it, from version 4;
    // exclusive before) or gives it up (none); sent with the next commit, or at once once mapped.
    void setKeyboardInteractive(bool interactive);

    // Configured: there is a size to draw at. During a resize that is the newest size asked for;
    // a configure that answers an older one changes nothing.
    bool isConfigured() const { return sizing_.drawSize().isValid(); }
    bool isMapped() const { return mapped_; }
    bool isClosed() const { return closed_; }
    QSize configuredSize() const { return sizing_.drawSize(); }
    // Whether `frame` (its size over its devicePixelRatio) was drawn at the size to draw at now:
    // present() shows nothing else.
    bool fits(const QImage &frame) const;
    // The integer scale of the surface's output: draw frames at size x scale.
    int scale() const { return scale_; }

    // Shows `frame` (ARGB32 premultiplied, its devicePixelRatio the scale it was drawn at), of
    // which `damage` (surface-local logical pixels) changed since the previous present; the
    // first frame and every frame after a resize is taken whole. False when nothing was sent:
    // not configured yet, a frame drawn at another size than the one to draw at now, closed, the
    // connection lost, or both buffers still held by the compositor (the change is kept for the
    // next present).
    bool present(const QImage &frame, const QRegion &damage);
    // A presented frame waits for the compositor's frame callback: draw the next on frameDone().
    // A present while one waits shows too, and frameDone() still comes once. A lone change, at
    // least lonePresentMs after the picture before and at the same size, asks for none.
    bool waitingForFrame() const { return frameCallback_ != nullptr; }
    static constexpr int lonePresentMs = 100;

signals:
    void configured(QSize size); // a size to draw at: the first, and every new one
    void closed(); // the compositor took the surface away (its output went): make a new one
    void scaleChanged(int scale);
    void frameDone();
    void pointerEntered(QPointF local);
    void pointerMoved(QPointF local);
    void pointerLeft(); // also when the surface is destroyed under the pointer
    void buttonChanged(Qt::MouseButton button, bool pressed);
    void scrolled(QPoint angleDelta); // 120 per wheel notch, signs as in Qt's wheel events
    void keyboardEntered();
    void keyboardLeft(); // also when the surface is destroyed with the keyboard focus
    // A key the panel answers (a Qt::Key, as the keymap names it), pressed or released; no repeats.
    void keyChanged(int qtKey, Qt::KeyboardModifiers modifiers, bool pressed);

private:
    friend class WaylandClient;
    friend struct LayerSurfaceEvents;

    void release(); // the connection goes: drop every proxy
    void answered(QSize size); // the compositor's configure (acknowledged); a zero side is ours
    void commit();
    void followOutputScale();
    ShmBuffer *freeBuffer(QSize pixels);

    QPointer<WaylandClient> client_;
    uint32_t outputGlobal_ = 0;
    // Released in the reverse order: the frame callback and the buffers, the layer surface, then
    // the surface it was made of.
    Owned<wl_surface> surface_;
    Owned<zwlr_layer_surface_v1> layer_;
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers_;
    Owned<wl_callback> frameCallback_;
    QElapsedTimer presented_; // since the last picture sent
    BufferRefresh refresh_{2};
    QRect frame_;
    SurfaceSizing sizing_;
    int scale_ = 1;
    int bufferScale_ = 1;
    bool committed_ = false; // the first commit, which asks for a configure, went out
    bool mapped_ = false;
    bool resizeAwaitsPicture_ = false; // a new size was sent: nothing commits before its picture
    bool closed_ = false;
};

} // namespace velmora::wayland
