// Compositor, visibility and stacking questions through Qt's X connection. The stacking order is
// the root window's children, bottom to top (XQueryTree); a window is covered where mapped
// input-output windows of other programs above it overlap it. The visibility check reads the
// stack again only after the X server reported a change to it. Off X11 every window that Qt shows
// counts as on screen, there is no compositor and the stack cannot be read.
#include "platform/linux/X11Display.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "core/ScreenCoordinates.h"
#include "platform/Screens.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11StackWatch.h"

namespace velmora {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *r) { return Reply<T>(r, &std::free); }

// The child of the root that holds `w` (itself for our override-redirect windows; a window
// manager's frame otherwise). XCB_NONE when the tree cannot be read.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t w)
{
    for (int depth = 0; depth < 8; ++depth) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return XCB_NONE;
        if (tree->parent == root || tree->parent == XCB_NONE)
            return w;
        w = tree->parent;
    }
    return XCB_NONE;
}

// Our own top-level windows (the panel, the sensor, menus): they never count as covering.
QSet<xcb_window_t> ownWindows()
{
    QSet<xcb_window_t> own;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->handle())
            own.insert(xcb_window_t(w->winId()));
    return own;
}

struct StackedWindow {
    xcb_window_t id;
    QRect rect; // root coordinates, device pixels, border included
};

struct Stack {
    QRect self;                        // the window's own rectangle; empty when not mapped
    std::vector<StackedWindow> above;  // mapped input-output windows above it, bottom to top
};

// The window's place in the stack: its rectangle and the shown windows above it that are not
// in `own`. A window that was never created has no place yet: every shown window counts as above it.
std::optional<Stack> readStack(const QWidget *window, const QSet<xcb_window_t> &own)
{
    xcb_connection_t *c = x11::connection();
    const xcb_window_t root = x11::rootWindow();
    if (!c || root == XCB_NONE)
        return std::nullopt;
    xcb_window_t self = XCB_NONE;
    if (window->testAttribute(Qt::WA_WState_Created)) {
        self = topLevelOf(c, root, xcb_window_t(window->winId()));
        if (self == XCB_NONE)
            return std::nullopt;
    }
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int index = -1;
    if (self != XCB_NONE) {
        index = 0;
        while (index < count && children[index] != self)
            ++index;
        if (index == count)
            return std::nullopt;
    }

    std::vector<xcb_window_t> candidates;
    if (self != XCB_NONE)
        candidates.push_back(self);
    for (int i = index + 1; i < count; ++i)
        if (!own.contains(children[i]))
            candidates.push_back(children[i]);
    // Every request first, then every reply: one round trip however many windows there are.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (xcb_window_t w : candidates) {
        attributes.push_back(xcb_get_window_attributes(c, w));
        geometries.push_back(xcb_get_geometry(c, w));
    }
    Stack stack;
    for (size_t i = 0; i < candidates.size(); ++i) {
        auto a = reply(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        auto g = reply(xcb_get_geometry_reply(c, geometries[i], nullptr));
        const bool shown = a && g && a->map_state == XCB_MAP_STATE_VIEWABLE;
        const QRect rect = g ? QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width) : QRect();
        if (candidates[i] == self)
            stack.self = shown ? rect : QRect(); // not mapped: nothing of it can be seen
        else if (shown && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            stack.above.push_back({candidates[i], rect});
    }
    return stack;
}

// The stack read last for the visibility check, kept while the X server reports no change to the
// root's windows: an open panel is checked every 30 ms, and reading the stack costs three round
// trips on Qt's connection each time.
struct CachedStack {
    xcb_window_t window;
    QSet<xcb_window_t> own;
    Stack stack;
};

std::optional<CachedStack> &cachedStack()
{
    static std::optional<CachedStack> cached;
    return cached;
}

double pixelRatio()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

QByteArray property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_NONE)
        return {};
    auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr));
    if (!r || r->type == XCB_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
}

// The window that carries the program's properties: the window itself, or the client inside a
// window manager's frame (the first descendant with WM_CLASS).
xcb_window_t clientOf(xcb_connection_t *c, xcb_window_t w, int depth = 0)
{
    static const xcb_atom_t wmClass = XCB_ATOM_WM_CLASS;
    if (!property(c, w, wmClass, XCB_ATOM_STRING).isEmpty() || depth == 3)
        return w;
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree)
        return w;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const xcb_window_t found = clientOf(c, children[i], depth + 1);
        if (!property(c, found, wmClass, XCB_ATOM_STRING).isEmpty())
            return found;
    }
    return w;
}

// The program's name: WM_CLASS's class part (else its instance part), else the name of the
// process in _NET_WM_PID, else empty.
QString ownerOf(xcb_connection_t *c, xcb_window_t client)
{
    const QList<QByteArray> parts = property(c, client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    if (parts.size() > 1 && !parts[1].isEmpty())
        return QString::fromLocal8Bit(parts[1]);
    if (!parts.isEmpty() && !parts[0].isEmpty())
        return QString::fromLocal8Bit(parts[0]);
    static const xcb_atom_t pidAtom = x11::atom("_NET_WM_PID");
    const QByteArray pid = property(c, client, pidAtom, XCB_ATOM_CARDINAL);
    if (pid.size() >= 4) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(*reinterpret_cast<const quint32 *>(pid.constData())));
        if (comm.open(QIODevice::ReadOnly))
            return QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    return {};
}

// The level of a window from its EWMH type and state, in the numbers window levels use
// elsewhere (the panel itself sits at 1001, the sensor at 1002):
//   normal window (no state below)                             0
//   _NET_WM_STATE_ABOVE (kept above others, "floating")        3
//   _NET_WM_WINDOW_TYPE_DOCK (panels, task bars)              20
//   _NET_WM_WINDOW_TYPE_NOTIFICATION                          25
//   _NET_WM_STATE_FULLSCREEN                                 100
//   menus, combo lists and tooltips (_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
//   _POPUP_MENU, _COMBO, _TOOLTIP)                            101
// The highest that applies wins.
int layerOf(xcb_connection_t *c, xcb_window_t client)
{
    static const struct {
        xcb_atom_t atom;
        int layer;
    } stateLayers[] = {{x11::atom("_NET_WM_STATE_ABOVE"), 3}, {x11::atom("_NET_WM_STATE_FULLSCREEN"), 100}},
      typeLayers[] = {{x11::atom("_NET_WM_WINDOW_TYPE_DOCK"), 20},
                      {x11::atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"), 25},
                      {x11::atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"), 101},
                      {x11::atom("_NET_WM_WINDOW_TYPE_POPUP_MENU"), 101},
                      {x11::atom("_NET_WM_WINDOW_TYPE_COMBO"), 101},
                      {x11::atom("_NET_WM_WINDOW_TYPE_TOOLTIP"), 101}};
    static const xcb_atom_t stateAtom = x11::atom("_NET_WM_STATE");
    static const xcb_atom_t typeAtom = x11::atom("_NET_WM_WINDOW_TYPE");
    int layer = 0;
    const auto apply = [&](const QByteArray &atoms, const auto &table) {
        const auto *list = reinterpret_cast<const xcb_atom_t *>(atoms.constData());
        for (qsizetype i = 0; i < atoms.size() / qsizetype(sizeof(xcb_atom_t)); ++i)
            for (const auto &entry : table)
                if (entry.atom != XCB_NONE && entry.atom == list[i])
                    layer = std::max(layer, entry.layer);
    };
    apply(property(c, client, stateAtom, XCB_ATOM_ATOM), stateLayers);
    apply(property(c, client, typeAtom, XCB_ATOM_ATOM), typeLayers);
    return layer;
}

} // namespace

bool X11Display::compositorRunning() const
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return false;
    const xcb_atom_t selection = x11::atom("_NET_WM_CM_S0");
    if (selection == XCB_NONE)
        return false;
    auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

bool X11Display::isOnScreen(const QWidget *window) const
{
    if (!window || !window->isVisible() || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    if (!x11::connection())
        return true;
    // Asked before the read: a change the read misses is reported at the next check.
    const bool changed = x11::StackWatch::instance().changedSinceAsked();
    const xcb_window_t id = xcb_window_t(window->winId());
    const QSet<xcb_window_t> own = ownWindows();
    std::optional<CachedStack> &cached = cachedStack();
    if (changed || !cached || cached->window != id || cached->own != own) {
        std::optional<Stack> read = readStack(window, own);
        if (!read) {
            cached.reset();
            return false;
        }
        cached = CachedStack{id, own, std::move(*read)};
    }
    const Stack *stack = &cached->stack;
    if (stack->self.isEmpty())
        return false;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect desktop = primary ? QRect(QPoint(), primary->virtualSize() * primary->devicePixelRatio()) : stack->self;
    QRegion seen = QRegion(stack->self) & desktop;
    for (const StackedWindow &w : stack->above)
        seen -= w.rect;
    return !seen.isEmpty();
}

std::optional<std::vector<CoveringWindow>> X11Display::windowsAbove(const QWidget *window) const
{
    xcb_connection_t *c = x11::connection();
    if (!window || !c)
        return std::nullopt;
    const std::optional<Stack> stack = readStack(window, ownWindows());
    if (!stack)
        return std::nullopt;
    const double scale = pixelRatio();
    const double top = Screens::primaryTop();
    const quint32 self = quint32(::getpid());
    static const xcb_atom_t pidAtom = x11::atom("_NET_WM_PID");
    std::vector<CoveringWindow> windows;
    for (auto it = stack->above.rbegin(); it != stack->above.rend(); ++it) {
        const xcb_window_t client = clientOf(c, it->id);
        const QByteArray pid = property(c, client, pidAtom, XCB_ATOM_CARDINAL);
        if (pid.size() >= 4 && *reinterpret_cast<const quint32 *>(pid.constData()) == self)
            continue; // one of ours after all (a window Qt does not list)
        const QRectF points(it->rect.x() / scale, it->rect.y() / scale, it->rect.width() / scale, it->rect.height() / scale);
        windows.push_back({ownerOf(c, client), layerOf(c, client), fromQt(points, top)});
    }
    return windows;
}

} // namespace velmora
