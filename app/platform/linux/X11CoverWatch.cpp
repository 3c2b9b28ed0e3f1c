// The cover watch: PropertyChange and SubstructureNotify on the root, PropertyChange and
// StructureNotify on the active window, over a private connection (Qt's own connection must not
// select them: Qt re-reads the screens on every ConfigureNotify of the root). Our own windows'
// moves are not news.
#include "platform/linux/X11CoverWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ManagedClient.h"

namespace velmora::x11 {

namespace {
// Turns X events into a single callback and answers, on request, which windows may cover a screen.
// follow() must come first: it opens the connection, hooks its descriptor to Qt's event loop and
// looks up the active window. From then on readEvents() filters what arrives through concerns(),
// refreshes active_ and schedules the callback. read() queries the server afresh but relies on
// active_ as last set. A failed connect or a lost connection sets broken_ for good, after which
// follow() returns false and read() returns nothing.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *r) { return Reply<T>(r, &std::free); }

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

// The handle is tested first because winId() would create a native window for a QWindow that has
// none yet.
bool ours(xcb_window_t w)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->handle() && xcb_window_t(window->winId()) == w)
            return true;
    return false;
}
} // namespace

CoverWatch &CoverWatch::instance()
{
    static CoverWatch watch;
    return watch;
}

CoverWatch::~CoverWatch()
{
    // The notifier goes before the connection whose descriptor it watches. The application object
    // is its parent and may have deleted it already; the QPointer is null then and the delete does
    // nothing.
    delete readable_.data();
    if (connection_)
        xcb_disconnect(connection_);
}

bool CoverWatch::connect()
{
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    // xcb_connect reports failure through the connection's error state, not through null, so
    // connection_ is set even here and the destructor still releases it.
    if (xcb_connection_has_error(connection_))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the screen the display string names: screen 1 takes one step, screen 0 none.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.rem ? it.data->root : XCB_NONE;
    if (root_ == XCB_NONE || root_ != rootWindow())
        return false; // another display than Qt's
    activeAtom_ = intern(connection_, "_NET_ACTIVE_WINDOW");
    stateAtom_ = intern(connection_, "_NET_WM_STATE");
    fullScreenAtom_ = intern(connection_, "_NET_WM_STATE_FULLSCREEN");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *error =
        xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
    std::free(error);
    return !error;
}

bool CoverWatch::follow(std::function<void()> changed)
{
    // Connecting is tried once; a failure is remembered in broken_.
    if (broken_ || (!connection_ && !connect())) {
        broken_ = true;
        return false;
    }
    // A later call replaces the callback, so there is one follower at a time; the notifier is
    // kept.
    changed_ = std::move(changed);
    if (!readable_) {
        readable_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read,
                                        QCoreApplication::instance());
        QObject::connect(readable_, &QSocketNotifier::activated, [this] { readEvents(); });
    }
    // Finds the active window now, so that read() knows it before the first event arrives.
    followActive();
    return true;
}

// Listens to the window the root names active now (and no longer to the one before).
void CoverWatch::followActive()
{
    // Asks for one 32-bit item. A missing property or one of another type comes back with length
    // 0, which gives XCB_NONE below.
    auto r = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
    const xcb_window_t active = r && xcb_get_property_value_length(r.get()) >= 4
                                    ? *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()))
                                    : XCB_NONE;
    if (active == active_)
        return;
    // An event mask belongs to the client that sets it, so clearing it here leaves what other
    // programs selected on that window alone.
    const uint32_t none = 0, mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (active_ != XCB_NONE)
        xcb_change_window_attributes(connection_, active_, XCB_CW_EVENT_MASK, &none); // gone already: a harmless error
    active_ = active;
    if (active_ != XCB_NONE)
        xcb_change_window_attributes(connection_, active_, XCB_CW_EVENT_MASK, &mask);
    // No reply is awaited after these requests, so without the flush they could stay in xcb's
    // buffer.
    xcb_flush(connection_);
}

bool CoverWatch::concerns(const xcb_generic_event_t *event) const
{
    // The top bit marks events sent by another client: 0x9C becomes 0x1C, a PropertyNotify. Errors
    // of unchecked requests arrive here as type 0 and fall through to the default.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        return (e->window == root_ && e->atom == activeAtom_) || (e->window == active_ && e->atom == stateAtom_);
    }
    case XCB_MAP_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        return e->override_redirect && !ours(e->window);
    }
    // This event has no override-redirect flag, unlike the map event, so the unmapping of any
    // window that is not ours counts.
    case XCB_UNMAP_NOTIFY:
        return !ours(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
    case XCB_CONFIGURE_NOTIFY: {
        // The active window moved or resized, or an unmanaged one did; managed windows moving
        // about (and ours) change nothing here.
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        return e->window == active_ || (e->override_redirect && !ours(e->window));
    }
    case XCB_DESTROY_NOTIFY:
        return true;
    default:
        return false;
    }
}

void CoverWatch::readEvents()
{
    bool news = false;
    // Drains the queue completely: events xcb has already taken off the socket would not make the
    // notifier fire again.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        news = concerns(event) || news;
        std::free(event);
    }
    // The poll returns null for an empty queue and for a lost connection alike. A closed socket
    // stays readable, so an enabled notifier would keep firing.
    if (xcb_connection_has_error(connection_)) {
        broken_ = true;
        readable_->setEnabled(false);
        return;
    }
    if (!news)
        return;
    // Runs before the callback is scheduled, so a follower that calls read() from it gets the new
    // active window.
    followActive();
    if (tellPending_)
        return;
    // One telling for a burst of events, from the event loop.
    tellPending_ = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        // Cleared before the call, so that news arriving while the callback runs can schedule
        // another.
        tellPending_ = false;
        if (changed_)
            changed_();
    });
}

std::vector<CoverWatch::Seen> CoverWatch::read()
{
    std::vector<Seen> seen;
    if (broken_ || !connection_)
        return seen;
    if (active_ != XCB_NONE) {
        auto state = reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, active_, stateAtom_, XCB_ATOM_ATOM, 0, 64), nullptr));
        const auto *atoms = state ? static_cast<const xcb_atom_t *>(xcb_get_property_value(state.get())) : nullptr;
        // The length is in bytes: 8 bytes are two atoms. Without a reply the count is 0 and the
        // search below finds nothing.
        const int count = state ? xcb_get_property_value_length(state.get()) / int(sizeof(xcb_atom_t)) : 0;
        const bool fullScreen = fullScreenAtom_ != XCB_NONE && std::find(atoms, atoms + count, fullScreenAtom_) != atoms + count;
        auto g = fullScreen ? reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, active_), nullptr))
                            : reply<xcb_get_geometry_reply_t>(nullptr);
        // A window's geometry is relative to its parent, which may be a window manager's frame, so
        // its own (0, 0) is translated to the root instead. A reply here implies that g is set
        // too.
        auto at = g ? reply(xcb_translate_coordinates_reply(
                          connection_, xcb_translate_coordinates(connection_, active_, root_, 0, 0), nullptr))
                    : reply<xcb_translate_coordinates_reply_t>(nullptr);
        if (at)
            seen.push_back({QRect(at->dst_x, at->dst_y, g->width, g->height), true, false});
    }
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return seen;
    // Points into the reply held by tree and is valid only as long as that is.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Every request first, then every reply: two round trips however many windows there are.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (int i = 0; i < count; ++i)
        attributes.push_back(xcb_get_window_attributes(connection_, children[i]));
    std::vector<xcb_window_t> unmanaged;
    for (int i = 0; i < count; ++i) {
        // Replies are matched to children by index. A window destroyed since the tree was read
        // gives null and is skipped; input-only windows are left out because they show no pixels.
        auto a = reply(xcb_get_window_attributes_reply(connection_, attributes[size_t(i)], nullptr));
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE &&
            a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !ours(children[i]))
            unmanaged.push_back(children[i]);
    }
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (xcb_window_t w : unmanaged)
        geometries.push_back(xcb_get_geometry(connection_, w));
    for (size_t i = 0; i < unmanaged.size(); ++i) {
        // For a child of the root, x and y are already root pixels at the border's outer corner,
        // but width and height exclude the border: 200 wide with a border of 1 makes 202.
        auto g = reply(xcb_get_geometry_reply(connection_, geometries[i], nullptr));
        // A window manager's own frame (i3 makes them override-redirect) is managed after all.
        if (g && !holdsManagedClient(connection_, unmanaged[i]))
            seen.push_back({QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width), false, true});
    }
    return seen;
}

} // namespace velmora::x11
