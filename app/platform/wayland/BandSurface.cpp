// The band's own connection, layer surface and buffers.
#include "platform/wayland/BandSurface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/ShmStrip.h"

namespace velmora::wayland {

struct BandSurface::Globals {
    Owned<wl_registry> registry;
    Owned<wl_compositor> compositor;
    Owned<wl_shm> shm;
    Owned<zwlr_layer_shell_v1> layerShell;
    Owned<wl_subcompositor> subcompositor; // only to slide
    uint32_t wantedOutput = 0;
    uint32_t outputVersion = 0; // of the wanted output, once the registry named it
};

struct BandEvents {
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
    {
        auto *g = static_cast<BandSurface::Globals *>(data);
        const auto is = [interface](const wl_interface &i) { return std::strcmp(interface, i.name) == 0; };
        if (is(wl_compositor_interface) && !g->compositor)
            g->compositor.reset(static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u))));
        else if (is(wl_shm_interface) && !g->shm)
            g->shm.reset(static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
        else if (is(zwlr_layer_shell_v1_interface) && !g->layerShell)
            g->layerShell.reset(static_cast<zwlr_layer_shell_v1 *>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, std::min(version, 2u))));
        else if (is(wl_subcompositor_interface) && !g->subcompositor)
            g->subcompositor.reset(static_cast<wl_subcompositor *>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1)));
        else if (is(wl_output_interface) && name == g->wantedOutput)
            g->outputVersion = version;
    }
    static void globalRemove(void *data, wl_registry *, uint32_t name)
    {
        auto *g = static_cast<BandSurface::Globals *>(data);
        if (name == g->wantedOutput)
            g->outputVersion = 0;
    }
    static void configure(void *data, zwlr_layer_surface_v1 *layer, uint32_t serial, uint32_t, uint32_t)
    {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        static_cast<BandSurface *>(data)->configured_ = true;
    }
    static void closed(void *data, zwlr_layer_surface_v1 *) { static_cast<BandSurface *>(data)->closed_ = true; }
};

namespace {
const wl_registry_listener registryListener{.global = BandEvents::global, .global_remove = BandEvents::globalRemove};
const zwlr_layer_surface_v1_listener layerListener{.configure = BandEvents::configure, .closed = BandEvents::closed};
} // namespace

BandSurface::BandSurface() = default;

BandSurface::~BandSurface() = default;

bool BandSurface::open(const QByteArray &display)
{
    if (display_ && display == displayName_ && wl_display_get_error(display_.get()) == 0)
        return true;
    withdraw();
    for (auto &buffer : buffers_)
        buffer.reset();
    output_.reset();
    globals_.reset();
    display_.reset(wl_display_connect(display.isEmpty() ? nullptr : display.constData()));
    displayName_ = display;
    if (!display_)
        return false;
    globals_ = std::make_unique<Globals>();
    globals_->registry.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(globals_->registry.get(), &registryListener, globals_.get());
    return wl_display_roundtrip(display_.get()) >= 0 && globals_->compositor && globals_->shm && globals_->layerShell;
}

bool BandSurface::bindOutput(uint32_t global)
{
    if (output_ && outputGlobal_ == global && globals_->outputVersion)
        return true;
    output_.reset();
    globals_->wantedOutput = global;
    globals_->outputVersion = 0;
    // The registry names every global again to a new listener only through a new registry.
    globals_->registry.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(globals_->registry.get(), &registryListener, globals_.get());
    if (wl_display_roundtrip(display_.get()) < 0 || !globals_->outputVersion)
        return false;
    output_.reset(static_cast<wl_output *>(
        wl_registry_bind(globals_->registry.get(), global, &wl_output_interface, std::min(globals_->outputVersion, 3u))));
    outputGlobal_ = global;
    return true;
}

bool BandSurface::makeSurface(const Place &place)
{
    withdraw();
    for (auto &buffer : buffers_)
        buffer.reset(); // the old surface's, released or not: a new surface starts afresh
    place_ = place;
    surface_.reset(wl_compositor_create_surface(globals_->compositor.get()));
    layer_.reset(zwlr_layer_shell_v1_get_layer_surface(
        globals_->layerShell.get(), surface_.get(), output_.get(),
        place.overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP, "velmora-band"));
    zwlr_layer_surface_v1_add_listener(layer_.get(), &layerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_.get(), -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_.get(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    zwlr_layer_surface_v1_set_size(layer_.get(), uint32_t(place.onOutput.width()), uint32_t(place.onOutput.height()));
    zwlr_layer_surface_v1_set_margin(layer_.get(), place.onOutput.y(), 0, 0, place.onOutput.x());
    {
        const Owned<wl_region> none(wl_compositor_create_region(globals_->compositor.get()));
        wl_surface_set_input_region(surface_.get(), none.get()); // the pointer reaches the window under it
    }
    wl_surface_set_buffer_scale(surface_.get(), place.scale);
    wl_surface_commit(surface_.get());
    configured_ = closed_ = false;
    while (!configured_ && !closed_)
        if (wl_display_roundtrip(display_.get()) < 0)
            return false;
    return !closed_;
}

bool BandSurface::show(const Place &place, const QImage &whole)
{
    if (place.onOutput.isEmpty() || whole.size() != place.onOutput.size() * place.scale ||
        whole.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!open(place.display) || !bindOutput(place.output))
        return false;
    if ((!isShown() || place != place_ || isSliding()) && !makeSurface(place))
        return false;
    if (frame_.size() != whole.size()) {
        for (auto &buffer : buffers_)
            buffer.reset();
    }
    frame_ = whole.copy();
    changed_ = true;
    return present();
}

bool BandSurface::showSlide(const Place &place, const QImage &strip, const QImage &overlay, int column)
{
    const QSize band = place.onOutput.size() * place.scale;
    if (place.onOutput.isEmpty() || overlay.size() != band || strip.height() != band.height() || strip.width() < band.width()
        || strip.format() != QImage::Format_ARGB32_Premultiplied || overlay.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!open(place.display) || !globals_->subcompositor || !bindOutput(place.output) || !makeSurface(place))
        return false;
    strip_ = std::make_unique<ShmStrip>(globals_->shm.get(), strip, band.width());
    overlayBuffer_ = std::make_unique<ShmBuffer>(globals_->shm.get(), overlay.size());
    if (!strip_->isValid() || !overlayBuffer_->isValid()) {
        withdraw();
        return false;
    }
    overlayBuffer_->copy(overlay);
    // The overlay: a child surface over the band, taking no pointer input either. Its picture
    // shows with the band's next commit and stays.
    overlaySurface_.reset(wl_compositor_create_surface(globals_->compositor.get()));
    overlay_.reset(wl_subcompositor_get_subsurface(globals_->subcompositor.get(), overlaySurface_.get(), surface_.get()));
    {
        const Owned<wl_region> none(wl_compositor_create_region(globals_->compositor.get()));
        wl_surface_set_input_region(overlaySurface_.get(), none.get());
    }
    wl_surface_set_buffer_scale(overlaySurface_.get(), place.scale);
    wl_surface_attach(overlaySurface_.get(), overlayBuffer_->buffer(), 0, 0);
    wl_surface_damage(overlaySurface_.get(), 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(overlaySurface_.get());
    column_ = -1;
    return slideTo(column);
}

bool BandSurface::slideTo(int column)
{
    if (!display_ || wl_display_get_error(display_.get()) != 0)
        return false;
    if (!isSliding() || !isShown())
        return true;
    column = std::clamp(column, 0, strip_->lastColumn());
    if (column == column_)
        return true;
    column_ = column;
    Owned<wl_buffer> window = strip_->at(column);
    wl_surface_attach(surface_.get(), window.get(), 0, 0);
    if (wl_surface_get_version(surface_.get()) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(surface_.get(), 0, 0, INT32_MAX, INT32_MAX);
    else
        wl_surface_damage(surface_.get(), 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_.get());
    // The window before goes now: its memory is never written again, so the compositor may go on
    // reading it. The compositor's answers (the ids it let go of) are read now and then.
    window_ = std::move(window);
    if (++slides_ % 64 == 0)
        readWaiting();
    return wl_display_flush(display_.get()) >= 0 || errno == EAGAIN;
}

bool BandSurface::update(const QRect &rows, const uchar *pixels)
{
    if (!display_ || wl_display_get_error(display_.get()) != 0)
        return false;
    const QRect r = rows & frame_.rect();
    if (!isShown() || r.isEmpty())
        return true; // nothing of ours shows: the window's own surface does
    const qsizetype rowBytes = qsizetype(rows.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(frame_.scanLine(y) + r.x() * 4, pixels + (y - rows.y()) * rowBytes + (r.x() - rows.x()) * 4,
                    size_t(r.width()) * 4);
    changed_ = true;
    return present();
}

void BandSurface::readWaiting()
{
    wl_display *d = display_.get();
    while (wl_display_prepare_read(d) != 0)
        wl_display_dispatch_pending(d);
    wl_display_flush(d);
    pollfd fd{wl_display_get_fd(d), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0)
        wl_display_read_events(d);
    else
        wl_display_cancel_read(d);
    wl_display_dispatch_pending(d);
}

int BandSurface::freeBuffer()
{
    for (size_t i = 0; i < buffers_.size(); ++i) {
        if (!buffers_[i])
            buffers_[i] = std::make_unique<ShmBuffer>(globals_->shm.get(), frame_.size());
        if (buffers_[i]->isValid() && !buffers_[i]->isBusy())
            return int(i);
    }
    return -1;
}

bool BandSurface::present()
{
    if (!isShown() || !changed_)
        return true;
    // The compositor's answers (mostly buffers let go of) are read only once every buffer has
    // been handed over: a frame then costs one write to the socket, as an X11 put does.
    int index = freeBuffer();
    if (index < 0) {
        readWaiting();
        index = freeBuffer();
    }
    if (wl_display_get_error(display_.get()) != 0)
        return false;
    if (!isShown())
        return true; // closed by the compositor: shown again at the next frame
    if (index < 0)
        return true; // every buffer is still read: the next present carries this frame
    ShmBuffer &buffer = *buffers_[size_t(index)];
    changed_ = false;
    buffer.copy(frame_);
    wl_surface_attach(surface_.get(), buffer.buffer(), 0, 0);
    if (wl_surface_get_version(surface_.get()) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(surface_.get(), 0, 0, frame_.width(), frame_.height());
    else
        wl_surface_damage(surface_.get(), 0, 0, INT32_MAX, INT32_MAX);
    buffer.markAttached();
    wl_surface_commit(surface_.get());
    return wl_display_flush(display_.get()) >= 0 || errno == EAGAIN;
}

void BandSurface::settle()
{
    if (!display_ || wl_display_get_error(display_.get()) != 0)
        return;
    wl_display_roundtrip(display_.get());
    if (changed_) { // a frame waited for a buffer: the roundtrip freed one
        present();
        wl_display_roundtrip(display_.get());
    }
}

void BandSurface::withdraw()
{
    overlay_.reset();
    overlaySurface_.reset();
    overlayBuffer_.reset(); // the compositor keeps its own mapping while it still shows them
    window_.reset();
    strip_.reset();
    layer_.reset();
    surface_.reset(); // the compositor lets go of the buffer it showed
    configured_ = false;
    if (display_)
        wl_display_flush(display_.get());
}

} // namespace velmora::wayland
