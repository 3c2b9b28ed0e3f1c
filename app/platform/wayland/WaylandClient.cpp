// The connection, the registry's globals and the outputs. Reads only when the socket has data and
// sends without waiting: a full socket is flushed again once it can take more.
#include "platform/wayland/WaylandClient.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include "base/Log.h"
#include "core/OutputGeometry.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/LayerShellProtocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace velmora::wayland {

// One wl_output and what it said about itself since its last `done`.
struct WaylandClient::Output {
    // The listeners are handed only the Output, and reach outputDone() through this.
    WaylandClient *client = nullptr;
    // The registry's name for the output, by which it is looked up and later removed.
    uint32_t global = 0;
    Owned<wl_output> proxy;
    Owned<zxdg_output_v1> xdg; // goes before its output
    bool described = false; // a `done` has come: `shown` holds what the output is
    WaylandOutput shown;
    // Pending until the next `done`.
    QString name;
    OutputFacts facts; // xdg-output's logical area among them: it knows the compositor's layout
};

// Callbacks for the registry and the sync, with the WaylandClient as their data. Of each single
// global the first one announced is kept: replacing it would destroy a proxy that other objects
// may have been made from. Outputs are bound one and all.
struct RegistryEvents {
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
    {
        auto *client = static_cast<WaylandClient *>(data);
        const auto is = [interface](const wl_interface &i) { return std::strcmp(interface, i.name) == 0; };
        if (is(wl_compositor_interface) && !client->compositor_) {
            // 4: damage in buffer pixels.
            client->compositor_.reset(static_cast<wl_compositor *>(
                wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u))));
        } else if (is(wl_shm_interface) && !client->shm_) {
            client->shm_.reset(static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
        } else if (is(zwlr_layer_shell_v1_interface) && !client->layerShell_) {
            // Binding above the announced version is a protocol error, hence the smaller of the
            // two: a compositor offering 5 is bound at 4, one offering 3 at 3.
            client->layerShell_.reset(static_cast<zwlr_layer_shell_v1 *>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, std::min(version, 4u))));
        } else if (is(zxdg_output_manager_v1_interface) && !client->xdgOutputs_) {
            client->xdgOutputs_.reset(static_cast<zxdg_output_manager_v1 *>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u))));
            // Globals come in no fixed order. Outputs bound before this manager are asked about
            // now; those that come later are asked about in bindOutput().
            for (auto &output : client->outputs_)
                client->askLogicalGeometry(*output);
        } else if (is(wl_output_interface)) {
            client->bindOutput(name, version);
        } else if (is(wl_seat_interface) && !client->seat_) {
            client->bindSeat(name, version);
        }
    }
    static void globalRemove(void *data, wl_registry *, uint32_t name)
    {
        static_cast<WaylandClient *>(data)->removeGlobal(name);
    }
    static void synced(void *data, wl_callback *, uint32_t)
    {
        auto *client = static_cast<WaylandClient *>(data);
        client->sync_.reset(); // answered
        // Comes after the reset, because synced() may store the next callback in sync_, and a
        // reset afterwards would destroy that one unanswered.
        client->synced();
    }
};

namespace {
const wl_registry_listener registryListener{.global = RegistryEvents::global, .global_remove = RegistryEvents::globalRemove};
const wl_callback_listener syncListener{.done = RegistryEvents::synced};
} // namespace

// Gathers what an output says into its pending fields. Nothing here is visible to callers until a
// done event passes the whole batch to outputDone(), so no half-changed output is ever listed.
struct OutputEvents {
    using Output = WaylandClient::Output;
    static void geometry(void *data, wl_output *, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char *,
                         const char *, int32_t transform)
    {
        auto *output = static_cast<Output *>(data);
        output->facts.position = {x, y};
        output->facts.transform = transform;
    }
    static void mode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
    {
        // An output may list modes it is not using; only the current one describes it.
        if (flags & WL_OUTPUT_MODE_CURRENT)
            static_cast<Output *>(data)->facts.mode = {width, height};
    }
    static void done(void *data, wl_output *)
    {
        auto *output = static_cast<Output *>(data);
        output->client->outputDone(*output);
    }
    static void scale(void *data, wl_output *, int32_t factor) { static_cast<Output *>(data)->facts.scale = std::max(1, factor); }
    static void name(void *data, wl_output *, const char *name) { static_cast<Output *>(data)->name = QString::fromUtf8(name); }
    // Empty but needed: libwayland aborts when an event arrives whose listener entry is null.
    static void description(void *, wl_output *, const char *) {}

    static void logicalPosition(void *data, zxdg_output_v1 *, int32_t x, int32_t y)
    {
        auto *output = static_cast<Output *>(data);
        std::optional<QRect> &logical = output->facts.xdgLogical;
        // Position and size arrive as separate events, so each handler replaces its own half and
        // keeps the other. Position (1920, 0) followed by size 2560x1440 gives a rectangle of that
        // size at (1920, 0); a half not yet heard of counts as zero.
        logical = QRect(QPoint(x, y), logical.value_or(QRect()).size());
    }
    static void logicalSize(void *data, zxdg_output_v1 *, int32_t width, int32_t height)
    {
        auto *output = static_cast<Output *>(data);
        std::optional<QRect> &logical = output->facts.xdgLogical;
        logical = QRect(logical.value_or(QRect()).topLeft(), QSize(width, height));
    }
    static void xdgDone(void *data, zxdg_output_v1 *xdg)
    {
        // Before version 3 the xdg-output's own `done` closes its batch; from 3 on wl_output's does.
        if (zxdg_output_v1_get_version(xdg) < 3)
            done(data, nullptr);
    }
    // Fills the same field as wl_output's own name event, which exists only from version 4, so an
    // older output can still get a name. The null is harmless, as name() ignores the proxy.
    static void xdgName(void *data, zxdg_output_v1 *, const char *name) { OutputEvents::name(data, nullptr, name); }
    static void xdgDescription(void *, zxdg_output_v1 *, const char *) {}
};

namespace {
// libwayland keeps the pointer to a listener rather than a copy, so these tables have to live as
// long as the proxies do.
const wl_output_listener outputListener{.geometry = OutputEvents::geometry,
                                        .mode = OutputEvents::mode,
                                        .done = OutputEvents::done,
                                        .scale = OutputEvents::scale,
                                        .name = OutputEvents::name,
                                        .description = OutputEvents::description};
const zxdg_output_v1_listener xdgOutputListener{.logical_position = OutputEvents::logicalPosition,
                                                .logical_size = OutputEvents::logicalSize,
                                                .done = OutputEvents::xdgDone,
                                                .name = OutputEvents::xdgName,
                                                .description = OutputEvents::xdgDescription};

QString connectionError(wl_display *display)
{
    // The display's error is an errno value. EPROTO stands for a protocol error raised by the
    // compositor, whose code and interface have to be asked for separately; the interface may be
    // null.
    const int error = wl_display_get_error(display);
    if (error != EPROTO)
        return QString::fromLocal8Bit(std::strerror(error));
    const wl_interface *interface = nullptr;
    uint32_t id = 0;
    const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    return QStringLiteral("protocol error %1 on %2").arg(code).arg(QString::fromUtf8(interface ? interface->name : "?"));
}
} // namespace

WaylandClient::WaylandClient(QObject *parent) : QObject(parent) {}

WaylandClient::~WaylandClient()
{
    // The surfaces first, while the connection they drew through is still there; the rest goes
    // with the members, in their reverse order.
    for (LayerSurface *surface : std::as_const(surfaces_))
        surface->release();
    // The map holds plain pointers to surfaces it does not own, so a surface that outlives the
    // client is only forgotten here.
    surfaces_.clear();
    ready_ = false; // nothing is announced while going
    pointerFocus_ = nullptr;
}

// True means only that the socket is connected; the globals and outputs can be relied on from
// ready() on. A second call is refused, even after the connection was lost, because fail() leaves
// display_ set.
bool WaylandClient::open(const QByteArray &display)
{
    if (display_ || display.isEmpty())
        return false;
    display_.reset(wl_display_connect(display.constData()));
    if (!display_)
        return false;
    readable_ = new QSocketNotifier(wl_display_get_fd(display_.get()), QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, &WaylandClient::readEvents);
    writable_ = new QSocketNotifier(wl_display_get_fd(display_.get()), QSocketNotifier::Write, this);
    // A socket can nearly always take more, so an enabled write notifier would fire without end.
    // flush() turns it on only while something is left to send.
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, &WaylandClient::flush);
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &registryListener, this);
    sync();
    return true;
}

// Asks the compositor to answer once it has handled everything sent before. Requests are handled
// in order, so the events those requests caused arrive ahead of the answer. The flush is needed
// because requests otherwise stay in the client's own buffer.
void WaylandClient::sync()
{
    sync_.reset(wl_display_sync(display_.get()));
    wl_callback_add_listener(sync_.get(), &syncListener, this);
    flush();
}

void WaylandClient::synced()
{
    // The first answer means every global was announced (and bound); the second that each bound
    // output has described itself.
    if (++syncs_ == 1) {
        // The binds were queued while the globals were being dispatched, so this second request
        // follows them and its answer comes after the outputs' first descriptions.
        sync();
    } else if (syncs_ == 2) {
        // Set before the signal, so that a change made known from here on is announced by
        // outputsChanged().
        ready_ = true;
        emit ready();
    }
}

void WaylandClient::readEvents()
{
    if (lost_)
        return;
    wl_display *display = display_.get();
    // Preparing to read fails while events already read wait in the queue; they are dispatched
    // first and the attempt is repeated.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return fail(connectionError(display));
    }
    // A successful prepare has to be followed by a read or a cancel; the read does this even when
    // it fails. Reading only queues the events, and the dispatch then runs the handlers.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
        return fail(connectionError(display));
    // Sends the requests the handlers have just made, such as the binds.
    flush();
}

void WaylandClient::flush()
{
    if (!display_ || lost_)
        return;
    if (wl_display_flush(display_.get()) >= 0) {
        // Everything went out, so there is nothing to wait for.
        writable_->setEnabled(false);
    } else if (errno == EAGAIN) {
        writable_->setEnabled(true); // the rest goes out once the socket takes more
    } else {
        fail(connectionError(display_.get()));
    }
}

void WaylandClient::fail(const QString &why)
{
    if (lost_)
        return;
    // Marks the loss once, so that later failures neither log nor announce it again, and
    // readEvents() and flush() leave the broken connection alone.
    lost_ = true;
    // A socket closed at the other end stays readable, and the notifier would keep firing.
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    logLine(QStringLiteral("Wayland: the connection to the compositor ended (%1)").arg(why));
    // Later, so that no owner reacts while a request or an event of ours is half done.
    QTimer::singleShot(0, this, &WaylandClient::lost);
}

void WaylandClient::bindOutput(uint32_t global, uint32_t version)
{
    auto output = std::make_unique<Output>();
    output->client = this;
    output->global = global;
    const uint32_t bound = std::min(version, 4u); // 4: the connector's name
    output->proxy.reset(static_cast<wl_output *>(wl_registry_bind(registry_.get(), global, &wl_output_interface, bound)));
    // The listener keeps the Output's plain address. It stays valid when the list grows, as only
    // the unique_ptr is moved, not the Output it points to.
    wl_output_add_listener(output->proxy.get(), &outputListener, output.get());
    askLogicalGeometry(*output);
    outputs_.push_back(std::move(output));
}

void WaylandClient::askLogicalGeometry(Output &output)
{
    // Does nothing until the manager is bound, and asks only once per output, so both bindOutput()
    // and the registry handler may call it whichever global comes first.
    if (!xdgOutputs_ || output.xdg)
        return;
    output.xdg.reset(zxdg_output_manager_v1_get_xdg_output(xdgOutputs_.get(), output.proxy.get()));
    zxdg_output_v1_add_listener(output.xdg.get(), &xdgOutputListener, &output);
}

void WaylandClient::outputDone(Output &output)
{
    const WaylandOutput now{output.global, output.name, outputLogicalArea(output.facts), output.facts.scale};
    // Compared before the old description is overwritten. The first done always counts as a
    // change; a later one that repeats the same facts stays silent.
    const bool changed = !output.described || output.shown != now;
    output.described = true;
    output.shown = now;
    // Before ready() changes are only stored, since listeners read the full list then.
    if (changed && ready_)
        emit outputsChanged();
}

// The registry gives only a number, which may be the seat, an output or something not tracked
// here; the last is ignored.
void WaylandClient::removeGlobal(uint32_t global)
{
    if (global == seatGlobal_) {
        setPointer(false);
        setKeyboard(false);
        seat_.reset();
        // With the seat gone, one announced later is bound again by the registry handler.
        seatGlobal_ = 0;
        return;
    }
    const auto found = std::find_if(outputs_.begin(), outputs_.end(), [global](const auto &o) { return o->global == global; });
    if (found == outputs_.end())
        return;
    // Read before the erase, which destroys the Output. One that never finished describing itself
    // was not in outputs(), so its going changes nothing for listeners.
    const bool wasListed = (*found)->described;
    outputs_.erase(found); // its xdg-output, then the output
    if (wasListed && ready_ && !lost_)
        emit outputsChanged();
}

// Lists outputs in the order they were bound, leaving out those whose first done has not come.
QList<WaylandOutput> WaylandClient::outputs() const
{
    QList<WaylandOutput> listed;
    for (const auto &output : outputs_)
        if (output->described)
            listed.append(output->shown);
    return listed;
}

std::optional<WaylandOutput> WaylandClient::output(uint32_t global) const
{
    for (const auto &output : outputs_)
        if (output->global == global && output->described)
            return output->shown;
    return std::nullopt;
}

// Unlike output(), this also finds an output that has not described itself yet. The proxy stays
// owned by the client and is valid until its global is removed; null means no such output.
wl_output *WaylandClient::outputProxy(uint32_t global) const
{
    for (const auto &output : outputs_)
        if (output->global == global)
            return output->proxy.get();
    return nullptr;
}

void WaylandClient::attach(wl_surface *surface, LayerSurface *owner)
{
    surfaces_.insert(surface, owner);
}

void WaylandClient::detach(wl_surface *surface)
{
    // Taken out of the map before any signal, so a slot that reacts finds the surface already
    // gone. An unknown surface gives a null owner, and the focus is still cleared.
    LayerSurface *owner = surfaces_.take(surface);
    if (keyboardFocus_ == surface) {
        keyboardFocus_ = nullptr; // no leave comes for it either
        if (owner)
            emit owner->keyboardLeft();
    }
    if (pointerFocus_ != surface)
        return;
    // The compositor sends no leave for a surface that is gone: its listener hears one here, or
    // it would believe the pointer still over it (a panel made again under the pointer would
    // stay open until the pointer came back).
    pointerFocus_ = nullptr;
    // Drops the scroll state, so nothing of it carries over to the next surface the pointer
    // enters.
    scroll_ = {};
    if (owner)
        emit owner->pointerLeft();
}

} // namespace velmora::wayland
