// The stack watch: SubstructureNotify on the root window over a private connection (Qt's own
// connection must not select it: Qt re-reads the screens on every ConfigureNotify of the root).
#include "platform/linux/X11StackWatch.h"

#include <QCoreApplication>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace velmora::x11 {

namespace {
constexpr int quietMs = 2000; // no question for this long: stop listening
} // namespace

StackWatch &StackWatch::instance()
{
    static StackWatch watch;
    return watch;
}

StackWatch::~StackWatch()
{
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
    const bool changed = drain();
    if (xcb_connection_has_error(connection_)) {
        broken_ = true;
        return true;
    }
    return changed;
}

bool StackWatch::startListening()
{
    if (!connection_) {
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
            if (lastAsked_.elapsed() >= quietMs)
                stopListening();
            else
                idle_->start(int(quietMs - lastAsked_.elapsed()));
        });
    }
    // Checked, so every change after this answer is reported: a reader of the stack that asks
    // first and reads afterwards misses nothing.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const xcb_void_cookie_t select = xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t *error = xcb_request_check(connection_, select);
    std::free(error);
    if (error)
        return false;
    drain();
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
        std::free(event);
        any = true;
    }
    return any;
}

} // namespace velmora::x11
