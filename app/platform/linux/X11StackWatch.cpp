// The stack watch: SubstructureNotify on the root window over a private connection (Qt's own
// connection must not select it: Qt re-reads the screens on every ConfigureNotify of the root).
#include "platform/linux/X11StackWatch.h"

#include <QCoreApplication>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace velmora::x11 {

namespace {
constexpr int quietMs = 2000; // no question for this long and no follower: stop listening
} // namespace

xcb_window_t restackedBy(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
    case XCB_CIRCULATE_NOTIFY:
        return reinterpret_cast<const xcb_circulate_notify_event_t *>(event)->window;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
    default:
        return XCB_NONE;
    }
}

StackWatch &StackWatch::instance()
{
    static StackWatch watch;
    return watch;
}

StackWatch::~StackWatch()
{
    delete readable_.data();
    if (connection_)
        xcb_disconnect(connection_);
}

bool StackWatch::changedSinceAsked()
{
    if (broken_)
        return true;
    lastAsked_.start();
    if (!listening_) {
        if (!startListening())
            broken_ = true;
        return true; // nothing was seen while not listening
    }
    drain();
    if (xcb_connection_has_error(connection_)) {
        broken_ = true;
        return true;
    }
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

bool StackWatch::follow(Follower follower)
{
    if (broken_)
        return false;
    if (!listening_ && !startListening()) {
        broken_ = true;
        return false;
    }
    follower_ = std::move(follower);
    if (!readable_) {
        readable_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read,
                                        QCoreApplication::instance());
        QObject::connect(readable_, &QSocketNotifier::activated, [this] { readAndTell(); });
    }
    return true;
}

bool StackWatch::connect()
{
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection_))
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.rem ? it.data->root : XCB_NONE;
    if (root_ == XCB_NONE || root_ != rootWindow())
        return false; // another display than Qt's: the events would not be about our stack
    idle_ = new QTimer(QCoreApplication::instance());
    idle_->setSingleShot(true);
    QObject::connect(idle_, &QTimer::timeout, [this] {
        if (follower_)
            return; // followed: listens for good
        if (lastAsked_.elapsed() >= quietMs)
            stopListening();
        else
            idle_->start(int(quietMs - lastAsked_.elapsed()));
    });
    return true;
}

bool StackWatch::startListening()
{
    if (!connection_ && !connect())
        return false;
    // Checked, so every change after this answer is reported: a reader of the stack that asks
    // first and reads afterwards misses nothing.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const xcb_void_cookie_t select = xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t *error = xcb_request_check(connection_, select);
    std::free(error);
    if (error)
        return false;
    drain();
    changed_ = false;
    restacked_.clear();
    listening_ = true;
    if (idle_)
        idle_->start(quietMs);
    return true;
}

void StackWatch::stopListening()
{
    const uint32_t none = 0;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection_);
    drain();
    listening_ = false;
}

bool StackWatch::drain()
{
    bool any = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        if (const xcb_window_t w = restackedBy(event); w != XCB_NONE && follower_)
            restacked_.push_back(w);
        std::free(event);
        any = true;
    }
    changed_ = changed_ || any;
    if (!restacked_.empty() && follower_) {
        // Told from the event loop, so a question never runs the follower inside itself.
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            if (restacked_.empty() || !follower_)
                return;
            const std::vector<xcb_window_t> windows = std::move(restacked_);
            restacked_.clear();
            follower_(windows);
        });
    }
    return any;
}

void StackWatch::readAndTell()
{
    drain();
    if (xcb_connection_has_error(connection_)) {
        broken_ = true;
        readable_->setEnabled(false);
    }
}

} // namespace velmora::x11
