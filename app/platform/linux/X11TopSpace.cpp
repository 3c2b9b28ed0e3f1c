// The top space on X11 and XWayland: override-redirect windows, so no window manager or
// compositor frames, tiles, docks, resizes or focuses them, lists them in a task bar or pager, or
// reserves space for them, and they show on every desktop. Nothing else keeps them on top, so
// the top space does: raised on every add, and again whenever the stack watch reports another
// program's window mapped or restacked above one of them (TopSpaceOrder decides), a few times a
// second at most against one window (RaiseLimit). X has no window levels: after a window is
// raised, every shown top-space window of a higher level is raised again, lowest first, so the
// order of the levels holds.
#include "platform/linux/X11Display.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "base/Clock.h"
#include "base/Log.h"
#include "core/RaiseLimit.h"
#include "core/TopSpaceOrder.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11StackWatch.h"

namespace velmora {

namespace {
struct Member {
    QPointer<QWidget> window;
    int level;
};

std::vector<Member> &members()
{
    static std::vector<Member> all; // main thread only, lowest level first
    return all;
}

bool shown(const QWidget *window)
{
    return window && window->testAttribute(Qt::WA_WState_Created) && window->isVisible();
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *r) { return Reply<T>(r, &std::free); }

// A window the window manager manages (or one inside its frame): ICCCM has the manager set
// WM_STATE on every client it manages, and the frame holds the client one or two levels down.
bool holdsManagedClient(xcb_connection_t *c, xcb_window_t w, int depth = 0)
{
    static const xcb_atom_t wmState = x11::atom("WM_STATE");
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

// The shown windows on the root, bottom to top, as the order rule sees them. Another program's
// window covers ours when the user works in it: an ordinary window (not override-redirect) or
// a window manager's frame, which may itself be override-redirect. Only windows above our lowest
// one are looked at closely.
std::vector<TopSpaceOrder::Entry> readStack(xcb_connection_t *c)
{
    std::vector<TopSpaceOrder::Entry> stack;
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, x11::rootWindow()), nullptr));
    if (!tree)
        return stack;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto memberOf = [](xcb_window_t w) {
        return std::find_if(members().begin(), members().end(),
                            [w](const Member &m) { return shown(m.window) && xcb_window_t(m.window->winId()) == w; });
    };
    int first = 0;
    while (first < count && memberOf(children[first]) == members().end())
        ++first;
    // Every request first, then every reply: one round trip however many windows lie above.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = first; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));
    for (int i = first; i < count; ++i) {
        auto a = reply(xcb_get_window_attributes_reply(c, cookies[size_t(i - first)], nullptr));
        if (const auto m = memberOf(children[i]); m != members().end()) {
            stack.push_back({true, m->level, false});
            continue;
        }
        if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        stack.push_back({false, 0, !a->override_redirect || holdsManagedClient(c, children[i])});
    }
    return stack;
}

void raiseAll()
{
    for (const Member &m : members())
        if (shown(m.window))
            m.window->raise();
}

// Told by the stack watch of windows mapped or restacked; our own raises are not news. Raises
// again within the limit for the other programs' windows that came, else leaves them above.
void keepOnTop(const std::vector<xcb_window_t> &restacked)
{
    std::vector<std::uint32_t> others;
    std::copy_if(restacked.begin(), restacked.end(), std::back_inserter(others), [](xcb_window_t w) {
        return std::none_of(members().begin(), members().end(),
                            [w](const Member &m) { return shown(m.window) && xcb_window_t(m.window->winId()) == w; });
    });
    xcb_connection_t *c = x11::connection();
    if (others.empty() || !c || !TopSpaceOrder::mustRaise(readStack(c)))
        return;
    static RaiseLimit limit; // main thread only
    const RaiseLimit::Answer answer = limit.ask(others, Clock::system().now());
    for (const std::uint32_t w : answer.leftAbove)
        logLine(QStringLiteral("Top space: window 0x%1 of another program keeps coming back above ours; leaving it above")
                    .arg(w, 0, 16));
    if (answer.raise) {
        raiseAll();
        xcb_flush(c);
    }
}
} // namespace

void X11Display::prepare(QWidget *window, int level)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    auto &all = members();
    std::erase_if(all, [](const Member &m) { return !m.window; });
    all.push_back({window, level});
    std::stable_sort(all.begin(), all.end(), [](const Member &a, const Member &b) { return a.level < b.level; });
    static const bool following = x11::connection() && x11::StackWatch::instance().follow(keepOnTop);
    (void)following;
}

void X11Display::raise(QWidget *window)
{
    if (!shown(window))
        return;
    window->raise();
    const auto self = std::find_if(members().begin(), members().end(), [window](const Member &m) { return m.window == window; });
    if (self == members().end())
        return;
    for (const Member &m : members())
        if (m.level > self->level && shown(m.window))
            m.window->raise();
}

} // namespace velmora
