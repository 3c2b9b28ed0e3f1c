// A wl_surface with its zwlr_layer_surface_v1: configure, commits, buffers and frame callbacks.
#include "platform/wayland/LayerSurface.h"

#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <wayland-client.h>

#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandClient.h"
#include "platform/wayland/LayerShellProtocol.h"

namespace velmora::wayland {

namespace {
QRegion scaled(const QRegion &region, int scale)
{
    QRegion pixels;
    for (const QRect &r : region)
        pixels += QRect(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    return pixels;
}

int drawnScale(const QImage &frame)
{
    return std::max(1, qRound(frame.devicePixelRatio()));
}
} // namespace

struct LayerSurfaceEvents {
    static void configure(void *data, zwlr_layer_surface_v1 *layer, uint32_t serial, uint32_t width, uint32_t height)
    {
        auto *surface = static_cast<LayerSurface *>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        // A zero is the compositor leaving that side to us: the size we asked for.
        surface->answered(QSize(width ? int(width) : surface->frame_.width(), height ? int(height) : surface->frame_.height()));
    }
    static void closed(void *data, zwlr_layer_surface_v1 *)
    {
        auto *surface = static_cast<LayerSurface *>(data);
        surface->closed_ = true;
        surface->mapped_ = false;
        emit surface->closed();
    }
    static void frameDone(void *data, wl_callback *, uint32_t)
    {
        auto *surface = static_cast<LayerSurface *>(data);
        surface->frameCallback_.reset(); // answered
        emit surface->frameDone();
    }
};

namespace {
const zwlr_layer_surface_v1_listener layerListener{.configure = LayerSurfaceEvents::configure,
                                                   .closed = LayerSurfaceEvents::closed};
const wl_callback_listener frameListener{.done = LayerSurfaceEvents::frameDone};
} // namespace

namespace {
uint32_t protocolLayer(LayerSurface::Layer layer)
{
    return layer == LayerSurface::Layer::top ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
}
} // namespace

LayerSurface::LayerSurface(WaylandClient &client, uint32_t outputGlobal, const QByteArray &nameSpace, Layer on,
                           QObject *parent)
    : QObject(parent), client_(&client), outputGlobal_(outputGlobal)
{
    if (!client.compositor() || !client.layerShell() || client.isLost()) {
        closed_ = true; // nowhere to show
        return;
    }
    surface_.reset(wl_compositor_create_surface(client.compositor()));
    layer_.reset(zwlr_layer_shell_v1_get_layer_surface(client.layerShell(), surface_.get(), client.outputProxy(outputGlobal),
                                                       protocolLayer(on), nameSpace.constData()));
    zwlr_layer_surface_v1 *layer = layer_.get();
    zwlr_layer_surface_v1_add_listener(layer, &layerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1); // over everything, moving nothing
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    client.attach(surface_.get(), this);
    if (const auto output = client.output(outputGlobal))
        scale_ = output->scale;
    connect(&client, &WaylandClient::outputsChanged, this, &LayerSurface::followOutputScale);
    client.flush();
}

void LayerSurface::setKeyboardInteractive(bool interactive)
{
    if (!layer_ || closed_)
        return;
    const bool onDemand = zwlr_layer_surface_v1_get_version(layer_.get()) >= ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION;
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_.get(), !interactive ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                      : onDemand   ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                   : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    if (mapped_)
        wl_surface_commit(surface_.get()); // state only: the shown buffer stays
    client_->flush();
}

LayerSurface::~LayerSurface()
{
    if (!client_)
        return;
    WaylandClient *client = client_;
    if (surface_)
        client->detach(surface_.get());
    release();
    client->flush();
}

void LayerSurface::release()
{
    frameCallback_.reset();
    for (auto &buffer : buffers_)
        buffer.reset();
    layer_.reset();
    surface_.reset();
    mapped_ = false;
    client_ = nullptr;
}

void LayerSurface::setFrame(const QRect &onOutput)
{
    if (!layer_ || closed_ || onOutput.isEmpty())
        return;
    const bool resized = onOutput.size() != frame_.size();
    frame_ = onOutput;
    zwlr_layer_surface_v1_set_size(layer_.get(), uint32_t(onOutput.width()), uint32_t(onOutput.height()));
    zwlr_layer_surface_v1_set_margin(layer_.get(), onOutput.y(), 0, 0, onOutput.x());
    // A shown surface's new size needs no asking (the compositor echoes it), so the owner draws
    // at once; before the first picture the compositor's answer brings configured().
    if (resized && sizing_.ask(onOutput.size(), mapped_)) {
        // The new size and place go out with the picture drawn for them: committed now, the
        // compositor would show the old picture at the new place until then.
        resizeAwaitsPicture_ = true;
        QTimer::singleShot(0, this, [this, size = onOutput.size()] {
            if (size == sizing_.drawSize())
                emit configured(size);
        });
        return;
    }
    if (resizeAwaitsPicture_)
        client_->flush(); // a move during a resize goes out with the resize's picture
    else
        commit();
}

void LayerSurface::answered(QSize size)
{
    const SurfaceSizing::Answer answer = sizing_.answer(size);
    if (answer == SurfaceSizing::Answer::resized || (answer == SurfaceSizing::Answer::same && !mapped_)) {
        emit configured(size);
        return;
    }
    // Nothing to redraw: the acknowledgement goes out with the picture shown, or, while a newer
    // size waits for its picture, with that picture.
    if (resizeAwaitsPicture_)
        client_->flush();
    else
        commit();
}

void LayerSurface::setInputRegion(const QRegion &local)
{
    if (!surface_ || closed_)
        return;
    {
        const Owned<wl_region> region(wl_compositor_create_region(client_->compositor()));
        for (const QRect &r : local)
            wl_region_add(region.get(), r.x(), r.y(), r.width(), r.height());
        wl_surface_set_input_region(surface_.get(), region.get());
    } // the surface keeps a copy of the region
    if (committed_ && !resizeAwaitsPicture_)
        commit(); // before the first commit, or during a resize, it goes out with the next one
    else
        client_->flush();
}

bool LayerSurface::setLayer(Layer layer)
{
    if (closed_ || !layer_)
        return true; // nothing shows to move
    if (zwlr_layer_surface_v1_get_version(layer_.get()) < ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        return false;
    zwlr_layer_surface_v1_set_layer(layer_.get(), protocolLayer(layer));
    // Applied with the next commit: now, unless the surface waits for its first configure or a
    // resize waits for its picture (that commit carries it then).
    if (committed_ && !resizeAwaitsPicture_)
        commit();
    else
        client_->flush();
    return true;
}

void LayerSurface::commit()
{
    wl_surface_commit(surface_.get());
    committed_ = true;
    client_->flush();
}

void LayerSurface::followOutputScale()
{
    const auto output = client_ ? client_->output(outputGlobal_) : std::nullopt;
    if (!output || output->scale == scale_)
        return;
    scale_ = output->scale;
    emit scaleChanged(scale_);
}

ShmBuffer *LayerSurface::freeBuffer(QSize pixels)
{
    for (auto &buffer : buffers_) {
        if (!buffer)
            buffer = std::make_unique<ShmBuffer>(client_->shm(), pixels);
        if (buffer->isValid() && !buffer->isBusy())
            return buffer.get();
    }
    return nullptr;
}

bool LayerSurface::fits(const QImage &frame) const
{
    return !frame.isNull() && sizing_.fits(frame.size(), drawnScale(frame));
}

bool LayerSurface::present(const QImage &frame, const QRegion &damage)
{
    if (!client_ || client_->isLost() || closed_ || !fits(frame))
        return false;
    const QImage image = frame.format() == QImage::Format_ARGB32_Premultiplied
                             ? frame
                             : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int scale = drawnScale(frame);
    const QRect whole(QPoint(), image.size());
    const bool resized = std::any_of(buffers_.begin(), buffers_.end(), [&](const auto &b) { return b && b->size() != image.size(); });
    if (resized || (!buffers_[0] && !buffers_[1])) {
        for (auto &buffer : buffers_)
            buffer.reset(); // the compositor keeps what it shows until the next picture
        refresh_.reset(whole);
    }
    const QRegion changed = scaled(damage, scale);
    ShmBuffer *buffer = freeBuffer(image.size());
    if (!buffer) {
        refresh_.skip(changed);
        return false;
    }
    const BufferRefresh::Plan plan = refresh_.write(buffer == buffers_[0].get() ? 0 : 1, changed);
    buffer->copy(image, plan.copy);
    wl_surface *surface = surface_.get();
    wl_surface_attach(surface, buffer->buffer(), 0, 0);
    if (wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        for (const QRect &r : plan.damage)
            wl_surface_damage_buffer(surface, r.x(), r.y(), r.width(), r.height());
    } else {
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    if (scale != bufferScale_) {
        wl_surface_set_buffer_scale(surface, scale);
        bufferScale_ = scale;
    }
    // A picture that follows another closely (an animation) or is the first at its size asks for
    // the frame callback that paces the next. A lone change on a shown surface (the clock's turn
    // once a second) does not: its answer would only wake the main thread once more.
    const bool lone = mapped_ && !resized && !resizeAwaitsPicture_ && presented_.isValid() &&
                      presented_.elapsed() >= lonePresentMs;
    presented_.start();
    if (!frameCallback_ && !lone) {
        frameCallback_.reset(wl_surface_frame(surface));
        wl_callback_add_listener(frameCallback_.get(), &frameListener, this);
    }
    buffer->markAttached();
    mapped_ = true;
    resizeAwaitsPicture_ = false;
    commit();
    return true;
}

} // namespace velmora::wayland
