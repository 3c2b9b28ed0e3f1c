// The floor for the drawing benchmark: plain Xlib, no toolkit. One 20 x 12 window whose four
// bars step 27 times a second (as often as the pill's bars move far enough to be seen), each step
// a clear and four filled rectangles sent in one flush; between steps it sleeps in poll() on the
// X connection. What any toolkit drawing the same motion on X11 costs at least.
#include <X11/Xlib.h>
#include <cmath>
#include <ctime>
#include <poll.h>

namespace {
constexpr int width = 20, height = 12;
constexpr double stepsPerSecond = 27;

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void draw(Display *display, Window window, GC gc, double t)
{
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XFillRectangle(display, window, gc, 0, 0, width, height);
    XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
    for (int i = 0; i < 4; ++i) {
        const int h = int(std::lround(3 + 9 * (0.5 + 0.5 * std::sin(t * 6.3 * (1 + 0.2 * i) + i))));
        XFillRectangle(display, window, gc, 2 + 5 * i, (height - h) / 2, 2, unsigned(h));
    }
    XFlush(display);
}
} // namespace

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0,
                                              BlackPixel(display, DefaultScreen(display)));
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const double start = now();
    double next = start;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event); // an expose is answered by the next step
        }
        const double wait = next - now();
        if (wait > 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, int(std::ceil(wait * 1000)));
            continue;
        }
        draw(display, window, gc, now() - start);
        next = std::fmax(next + 1 / stepsPerSecond, now()); // a late step is not made up
    }
}
