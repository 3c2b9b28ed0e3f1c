// The layer-shell probe over libwayland-client: the registry's globals by name, no protocol code.
#include "platform/wayland/LayerShellProbe.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

#include "platform/wayland/Owned.h"

namespace velmora::LayerShellProbe {

namespace {
struct Listing {
    bool layerShell = false;
    bool complete = false;
    wayland::Owned<wl_callback> sync;
};

void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        static_cast<Listing *>(data)->layerShell = true;
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};

void synced(void *data, wl_callback *, uint32_t)
{
    auto *listing = static_cast<Listing *>(data);
    listing->complete = true; // every global was announced before this answer
    listing->sync.reset();
}

const wl_callback_listener syncListener{.done = synced};

// Reads and dispatches until the listing is complete; false when the time ran out or the
// connection failed.
bool readUntilComplete(wl_display *display, Listing &listing, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!listing.complete) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        if (listing.complete) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const int left = timeoutMs - int(clock.elapsed());
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, left) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}
} // namespace

std::optional<bool> offersLayerShell(const QByteArray &display, int timeoutMs)
{
    if (display.isEmpty())
        return std::nullopt;
    // Gone in the reverse order: the round trip, the registry, then the connection.
    const wayland::Owned<wl_display> connection(wl_display_connect(display.constData()));
    if (!connection)
        return std::nullopt;
    const wayland::Owned<wl_registry> registry(wl_display_get_registry(connection.get()));
    Listing listing;
    wl_registry_add_listener(registry.get(), &registryListener, &listing);
    listing.sync.reset(wl_display_sync(connection.get()));
    wl_callback_add_listener(listing.sync.get(), &syncListener, &listing);
    if (!readUntilComplete(connection.get(), listing, timeoutMs))
        return std::nullopt;
    return listing.layerShell;
}

} // namespace velmora::LayerShellProbe
