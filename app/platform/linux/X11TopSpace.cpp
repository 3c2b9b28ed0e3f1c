// The top space on X11 and XWayland: override-redirect windows, so no window manager or
// compositor frames, tiles, docks, resizes or focuses them, lists them in a task bar or pager, or
// reserves space for them, and they show on every desktop. Nothing else keeps them on top, so
// the top space does: raised on every add, and again whenever the stack watch reports another
// program's window mapped or restacked above one of them (TopSpaceOrder decides), a few times a
// second at most against one window (RaiseLimit). X has no window levels: after a window is
// raised, every shown top-space window of a higher level is raised again, lowest first, so the
// order of the levels holds. No raise goes above a shield (a locker, a game over a whole screen):
// while one is up nothing is raised again, and a raise stops just below it.
#include "platform/linux/X11Display.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "base/Log.h"
#include "core/RaiseLimit.h"
#include "core/TopSpaceOrder.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ManagedClient.h"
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

// Whether an unmanaged window of `rect` (root pixels) covers one whole screen.
bool overAWholeScreen(const QRect &rect)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry(); // each screen keeps its native top-left as its origin
        if (rect.contains(QRect(g.topLeft(), g.size() * screen->devicePixelRatio())))
            return true;
    }
    return false;
}

// The shown windows on the root, bottom to top, as the order rule sees them, and their ids.
// Another program's window covers ours when the user works in it: an ordinary window (not
// override-redirect) or a window manager's frame, which may itself be override-redirect; only
// windows above our lowest one are looked at that closely. An unmanaged window over a whole
// screen shields, wherever it lies.
struct Stack {
    std::vector<TopSpaceOrder::Entry> entries;
    std::vector<xcb_window_t> ids;
};

Stack readStack(xcb_connection_t *c)
{
    Stack stack;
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
    // Every request first, then every reply: two round trips however many windows there are.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));
    std::vector<Reply<xcb_get_window_attributes_reply_t>> attributes;
    std::vector<std::optional<xcb_get_geometry_cookie_t>> geometries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        attributes.push_back(reply(xcb_get_window_attributes_reply(c, cookies[size_t(i)], nullptr)));
        const auto &a = attributes.back();
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE && memberOf(children[i]) == members().end())
            geometries[size_t(i)] = xcb_get_geometry(c, children[i]);
    }
    for (int i = 0; i < count; ++i) {
        const auto &a = attributes[size_t(i)];
        auto g = geometries[size_t(i)] ? reply(xcb_get_geometry_reply(c, *geometries[size_t(i)], nullptr))
                                       : reply<xcb_get_geometry_reply_t>(nullptr);
        if (const auto m = memberOf(children[i]); m != members().end()) {
            stack.entries.push_back({true, m->level, false});
        } else if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            // Asked once, and only where it matters: above ours, or over a whole screen.
            const bool overScreen = g && overAWholeScreen(QRect(g->x, g->y, g->width, g->height));
            const bool managed = a->override_redirect && (i > first || overScreen) && x11::holdsManagedClient(c, children[i]);
            const bool covers = i > first && (!a->override_redirect || managed);
            const bool shields = overScreen && !managed; // a frame (i3's) is no shield
            stack.entries.push_back({false, 0, covers, shields});
        } else {
            continue;
        }
        stack.ids.push_back(children[i]);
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
    if (others.empty() || !c || !TopSpaceOrder::mustRaise(readStack(c).entries))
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
    const auto self = std::find_if(members().begin(), members().end(), [window](const Member &m) { return m.window == window; });
    // The window, then the top space's shown windows of higher levels, lowest first.
    std::vector<QWidget *> order{window};
    if (self != members().end())
        for (const Member &m : members())
            if (m.level > self->level && shown(m.window))
                order.push_back(m.window);
    xcb_connection_t *c = x11::connection();
    const Stack stack = c ? readStack(c) : Stack{};
    if (const auto below = TopSpaceOrder::raiseBelow(stack.entries)) {
        // A locker (or a game) over a whole screen: up to just below it, never above.
        const uint32_t values[] = {stack.ids[*below], XCB_STACK_MODE_BELOW};
        for (QWidget *w : order)
            xcb_configure_window(c, xcb_window_t(w->winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        xcb_flush(c);
        return;
    }
    for (QWidget *w : order)
        w->raise();
}

} // namespace velmora
