// The layer-shell probe over libwayland-client: the registry's globals by name, no protocol code.
#include "platform/wayland/LayerShellProbe.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace velmora::LayerShellProbe {

namespace {
struct Listing {
    bool layerShell = false;
    bool complete = false;
    wl_callback *sync = nullptr;
};

void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        static_cast<Listing *>(data)->layerShell = true;
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};

void synced(void *data, wl_callback *callback, uint32_t)
{
    auto *listing = static_cast<Listing *>(data);
    listing->complete = true; // every global was announced before this answer
    wl_callback_destroy(callback);
    listing->sync = nullptr;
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
    wl_display *connection = wl_display_connect(display.constData());
    if (!connection)
        return std::nullopt;
    Listing listing;
    wl_registry *registry = wl_display_get_registry(connection);
    wl_registry_add_listener(registry, &registryListener, &listing);
    listing.sync = wl_display_sync(connection);
    wl_callback_add_listener(listing.sync, &syncListener, &listing);
    const bool complete = readUntilComplete(connection, listing, timeoutMs);
    if (listing.sync)
        wl_callback_destroy(listing.sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    if (!complete)
        return std::nullopt;
    return listing.layerShell;
}

} // namespace velmora::LayerShellProbe
