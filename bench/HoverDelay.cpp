// Delay from the pointer entering the strip behind the notch to `expand`, measured inside a
// running controller on the X server named by DISPLAY. The pointer is warped through a separate
// X connection; a 1 ms timer notices the open. Prints figures; never fails on a time.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "controller/Owners.h"
#include "core/Settings.h"
#include "platform/DisplayBackend.h"

// Xlib last: its macros (None, Bool...) clash with Qt headers.
#include <X11/Xlib.h>

namespace {
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    Display *pointer = XOpenDisplay(nullptr);
    if (!pointer) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(pointer);
    const auto warp = [&](int x, int y) {
        XWarpPointer(pointer, None, root, 0, 0, 0, 0, x, y);
        XSync(pointer, False);
    };

    velmora::Settings settings;
    QObject serviceOwner;
    const auto display = velmora::DisplayBackend::forRoute({velmora::DisplayRoute::x11, {}, {}});
    velmora::Services given;
    given.display = display.get();
    velmora::Owners owners(settings, velmora::Services::complete(given, settings, &serviceOwner));
    owners.launch();
    warp(100, 500);
    spin(1000);

    const int trials = argc > 1 ? std::atoi(argv[1]) : 20;
    std::vector<double> delays;
    for (int i = 0; i < trials; ++i) {
        warp(100, 500);
        spin(1100); // closes (0.3 s) and finishes its close animation
        spin(i * 7 % 30); // enter at a different phase of the 30 ms hover timer each time
        QElapsedTimer since;
        warp(756, 0);
        since.start();
        while (!owners.panel.isExpanded() && since.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        delays.push_back(since.nsecsElapsed() / 1e6);
    }
    XCloseDisplay(pointer);

    std::sort(delays.begin(), delays.end());
    const double hover = settings.value(velmora::Settings::hoverDuration) * 1000;
    std::printf("Pointer into the strip -> expand, %d trials (goal: at most hoverDuration %.0f ms + 40 = %.0f ms)\n",
                trials, hover, hover + 40);
    std::printf("  min %.1f ms  median %.1f ms  mean %.1f ms  max %.1f ms\n", delays.front(), delays[delays.size() / 2],
                std::accumulate(delays.begin(), delays.end(), 0.0) / double(delays.size()), delays.back());
    return 0;
}
