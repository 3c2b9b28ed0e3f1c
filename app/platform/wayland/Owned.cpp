// How each Wayland object goes.
#include "platform/wayland/Owned.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include "platform/wayland/LayerShellProtocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace velmora::wayland {

// Supplies the deleter behind each Owned handle: unique_ptr picks the overload by pointer type and
// calls it only for a non-null pointer. Outputs, keyboards and pointers choose their way out by
// bound version, and the display sends what is queued before it closes. Since every other proxy
// belongs to a display, an owner has to let those go first and the display last.
void Destroy::operator()(wl_buffer *b) const { wl_buffer_destroy(b); }
void Destroy::operator()(wl_callback *c) const { wl_callback_destroy(c); }
void Destroy::operator()(wl_compositor *c) const { wl_compositor_destroy(c); }
void Destroy::operator()(wl_cursor_theme *t) const { wl_cursor_theme_destroy(t); }

void Destroy::operator()(wl_display *d) const
{
    wl_display_flush(d); // the destructor requests of the objects that went before
    wl_display_disconnect(d);
}

void Destroy::operator()(wl_output *o) const
{
    // The version is the one bound, not the one announced. An output bound at 2 has no release
    // request, so only the local proxy is freed; one bound at 4 tells the compositor too.
    if (wl_output_get_version(o) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(o);
    else
        wl_output_destroy(o);
}

void Destroy::operator()(wl_keyboard *k) const
{
    if (wl_keyboard_get_version(k) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(k);
    else
        wl_keyboard_destroy(k);
}

void Destroy::operator()(wl_pointer *p) const
{
    if (wl_pointer_get_version(p) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(p);
    else
        wl_pointer_destroy(p);
}

void Destroy::operator()(wl_region *r) const { wl_region_destroy(r); }
void Destroy::operator()(wl_registry *r) const { wl_registry_destroy(r); }
void Destroy::operator()(wl_seat *s) const { wl_seat_destroy(s); }
void Destroy::operator()(wl_shm *s) const { wl_shm_destroy(s); }
void Destroy::operator()(wl_shm_pool *p) const { wl_shm_pool_destroy(p); }
void Destroy::operator()(wl_subcompositor *s) const { wl_subcompositor_destroy(s); }
void Destroy::operator()(wl_subsurface *s) const { wl_subsurface_destroy(s); }
void Destroy::operator()(wl_surface *s) const { wl_surface_destroy(s); }
void Destroy::operator()(zwlr_layer_shell_v1 *s) const { zwlr_layer_shell_v1_destroy(s); }
void Destroy::operator()(zwlr_layer_surface_v1 *s) const { zwlr_layer_surface_v1_destroy(s); }
void Destroy::operator()(zxdg_output_manager_v1 *m) const { zxdg_output_manager_v1_destroy(m); }
void Destroy::operator()(zxdg_output_v1 *o) const { zxdg_output_v1_destroy(o); }

} // namespace velmora::wayland
