// The managed-client question: WM_STATE on the window or on a child one or two levels down.
#include "platform/linux/X11ManagedClient.h"

#include <cstdlib>
#include <memory>

#include "platform/linux/X11Connection.h"

namespace velmora::x11 {

namespace {
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *r) { return Reply<T>(r, &std::free); }
} // namespace

bool holdsManagedClient(xcb_connection_t *c, xcb_window_t w, int depth)
{
    static const xcb_atom_t wmState = x11::atom("WM_STATE"); // atoms are the server's: any connection
    auto state = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, XCB_ATOM_ANY, 0, 0), nullptr));
    if (state && state->type != XCB_NONE)
        return true;
    if (depth == 2)
        return false;
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (holdsManagedClient(c, children[i], depth + 1))
            return true;
    return false;
}

} // namespace velmora::x11
