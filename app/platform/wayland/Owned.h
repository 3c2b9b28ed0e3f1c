// Owning handles for Wayland objects: a unique_ptr whose deleter destroys the proxy (sending the
// destructor request where the protocol has one, release where the bound version offers it), so
// an owner's objects go in the reverse order of its members and no teardown is written by hand.
#pragma once
#include <memory>

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_cursor_theme;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_region;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_shm_pool;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace velmora::wayland {

struct Destroy {
    void operator()(wl_buffer *) const;
    void operator()(wl_callback *) const;
    void operator()(wl_compositor *) const;
    void operator()(wl_cursor_theme *) const;
    void operator()(wl_display *) const; // flushes what is still queued, then disconnects
    void operator()(wl_output *) const;  // released from version 3
    void operator()(wl_keyboard *) const; // released from version 3
    void operator()(wl_pointer *) const; // released from version 3
    void operator()(wl_region *) const;
    void operator()(wl_registry *) const;
    void operator()(wl_seat *) const;
    void operator()(wl_shm *) const;
    void operator()(wl_shm_pool *) const;
    void operator()(wl_subcompositor *) const;
    void operator()(wl_subsurface *) const;
    void operator()(wl_surface *) const;
    void operator()(zwlr_layer_shell_v1 *) const;
    void operator()(zwlr_layer_surface_v1 *) const;
    void operator()(zxdg_output_manager_v1 *) const;
    void operator()(zxdg_output_v1 *) const;
};

template <typename T> using Owned = std::unique_ptr<T, Destroy>;

} // namespace velmora::wayland
