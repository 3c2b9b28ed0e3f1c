// The hover ticker on X11: a small thread with its own X connection queries the pointer every
// 30 ms and posts only interesting samples to the main thread. While nothing can change (the
// pointer is still and no decision is pending) it sleeps until XInput 2 reports pointer motion,
// waking once a second for its heartbeat, so an idle app costs next to nothing; while no sample
// is needed it ignores motion and only beats. Without XInput 2 it simply ticks; without an X
// server (offscreen) a main-thread timer samples the pointer reading instead.
#include "platform/linux/X11Display.h"

#include <QGuiApplication>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "base/Clock.h"
#include "base/MainThread.h"
#include "base/ThreadName.h"
#include "core/RootPosition.h"
#include "platform/Screens.h"

namespace velmora {

namespace {

class ThreadTicker : public HoverTicker {
public:
    ThreadTicker(xcb_connection_t *c, xcb_window_t root, std::vector<NativeScreen> screens, bool rawMotion, int intervalMs,
                 const Clock &clock, Tick tick, std::shared_ptr<Heartbeat> heartbeat)
        : connection_(c), root_(root), screens_(std::move(screens)), rawMotion_(rawMotion), interval_(intervalMs), clock_(clock),
          tick_(std::make_shared<Tick>(std::move(tick))), heartbeat_(std::move(heartbeat)),
          wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        beat();
        thread_ = std::thread([this] {
            nameThisThread("velmora.hover");
            run();
        });
    }

    ~ThreadTicker() override
    {
        stopping_ = true;
        wake();
        thread_.join();
        xcb_disconnect(connection_);
        ::close(wakeFd_);
        *alive_ = false; // samples already posted find the tick gone and do nothing
    }

    void setInterest(SampleNeed need, const QRectF &region) override
    {
        bool changed = false;
        {
            std::lock_guard lock(mutex_);
            changed = need != interest_.need;
            interest_ = {need, region};
        }
        if (changed)
            wake(); // it may be waiting for motion or for its heartbeat
    }

    double lastBeat() const override { return lastBeat_.load(); }

private:
    void wake() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }

    Interest interest() const
    {
        std::lock_guard lock(mutex_);
        return interest_;
    }

    // Reads every queued X event; true when any arrived (only pointer motion and buttons are
    // selected, so any event means the pointer did something). Notes the buttons pressed, so a
    // click shorter than a tick still reaches the next sample.
    bool drainEvents()
    {
        bool any = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS &&
                raw->detail >= 1 && raw->detail <= 3)
                pressedSince_ |= 1u << (raw->detail - 1);
            std::free(event);
            any = true;
        }
        return any;
    }

    // Waits for X events or a wake-up, at most `timeoutMs`; true when something arrived.
    bool waitFor(int timeoutMs) const
    {
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        return ready > 0;
    }

    void run()
    {
        using namespace std::chrono;
        bool moved = true;
        auto next = steady_clock::now();
        auto nextBeat = next;
        while (!stopping_) {
            const Interest now = interest();
            const auto current = steady_clock::now();
            if (now.need == SampleNeed::none) {
                // Events tell: motion changes nothing here; sample once a second for the beat.
                if (current >= nextBeat) {
                    sampleOnce(now, true);
                    nextBeat = current + milliseconds(heartbeatMs);
                }
                waitFor(int(duration_cast<milliseconds>(nextBeat - current).count()) + 1);
                drainEvents();
                pressedSince_ = 0; // events tell here: no press is news to a later sample
                moved = true; // should samples be needed again, take one at once
                next = steady_clock::now();
                continue;
            }
            if (now.need == SampleNeed::every || moved || !rawMotion_) {
                // Tick: sample, then sleep to the next 30 ms mark; motion meanwhile asks for another.
                sampleOnce(now, false);
                nextBeat = current + milliseconds(heartbeatMs);
                next += interval_;
                if (next < current)
                    next = current + interval_;
                waitFor(int(duration_cast<milliseconds>(next - current).count()));
                moved = drainEvents();
                continue;
            }
            // Nothing moves and no decision is pending: sleep until the pointer moves, a new
            // interest arrives, or the heartbeat is due.
            if (drainEvents() || waitFor(heartbeatMs)) {
                drainEvents();
                moved = true; // or a new interest: either way, sample now
                next = steady_clock::now();
            } else {
                sampleOnce(now, true); // the heartbeat; also notices a warped pointer, which reports no motion
                nextBeat = steady_clock::now() + milliseconds(heartbeatMs);
            }
        }
    }

    void beat()
    {
        lastBeat_ = clock_.now();
        if (heartbeat_)
            *heartbeat_ = lastBeat_.load();
    }

    void sampleOnce(const Interest &interest, bool heartbeat)
    {
        beat();
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
        if (!reply)
            return;
        const Pointer::Sample sample{rootToLogical(QPointF(reply->root_x, reply->root_y), screens_),
                                     (unsigned(reply->mask >> 8) & 0x1Fu) | pressedSince_};
        pressedSince_ = 0;
        std::free(reply);
        if (!interest.wants(sample.position, heartbeat))
            return;
        runOnMain([tick = tick_, alive = alive_, sample] {
            if (*alive && *tick)
                (*tick)(sample);
        });
    }

    xcb_connection_t *connection_;
    xcb_window_t root_;
    const std::vector<NativeScreen> screens_; // as they were at its start: a change of the screens starts a new ticker
    bool rawMotion_; // pointer motion is reported, so the ticker may sleep while nothing moves
    std::chrono::milliseconds interval_;
    const Clock &clock_;
    std::shared_ptr<Tick> tick_;
    std::shared_ptr<Heartbeat> heartbeat_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::atomic<double> lastBeat_{0};
    mutable std::mutex mutex_;
    Interest interest_;
    std::atomic<bool> stopping_{false};
    int wakeFd_;
    unsigned pressedSince_ = 0; // buttons pressed since the last sample (the ticker's thread only)
    std::thread thread_;
};

// Asks the X server to report every pointer motion and button change on any device (XInput 2
// raw events on the root window). False when the server cannot.
bool selectRawMotion(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id);
    if (!input || !input->present)
        return false;
    auto *version = xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr);
    const bool xi2 = version && version->major_version >= 2;
    std::free(version);
    if (!xi2)
        return false;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_generic_error_t *error = xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &mask.head));
    std::free(error);
    return error == nullptr;
}

} // namespace

std::unique_ptr<HoverTicker> X11Display::startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick,
                                                          std::shared_ptr<HoverTicker::Heartbeat> heartbeat)
{
    const bool onX11 = qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (onX11) {
        int screen = 0;
        xcb_connection_t *c = xcb_connect(nullptr, &screen);
        if (c && !xcb_connection_has_error(c)) {
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
            for (int i = 0; i < screen && it.rem; ++i)
                xcb_screen_next(&it);
            if (it.rem) {
                const bool rawMotion = selectRawMotion(c, it.data->root);
                return std::make_unique<ThreadTicker>(c, it.data->root, Screens::native(), rawMotion, intervalMs, clock,
                                                      std::move(tick), std::move(heartbeat));
            }
        }
        if (c)
            xcb_disconnect(c);
    }
    return HoverTicker::polling(intervalMs, clock, [this] { return pointer(); }, std::move(tick), std::move(heartbeat));
}

} // namespace velmora
