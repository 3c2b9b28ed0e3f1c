// Velmora's entry point: answers --help, --version and --media-key (which only hands a key to the
// running Velmora), claims the session (a second start only asks the first to show its settings),
// builds the main menu and the controller, keeps the app off the taskbar (accessory), and runs
// the event loop. The controller's launch runs once the loop has started.
#include <QApplication>
#include <QTimer>
#include <memory>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "controller/AppDelegate.h"
#include "controller/Diagnostics.h"
#include "controller/Playback.h"
#include "core/Settings.h"
#include "core/SessionRequest.h"
#include "platform/ActivationPolicy.h"
#ifndef Q_OS_MACOS
#include "platform/wayland/WaylandSurfaces.h"
#endif
#include "platform/SessionEnvironment.h"
#include "platform/SessionInstance.h"
#include "platform/DisplayStart.h"
#include "views/MainMenu.h"

namespace {
// Answers --version and --help before anything starts; false for anything else.
bool answeredOption(int argc, char **argv)
{
    const char *option = argc > 1 ? argv[1] : "";
    if (!std::strcmp(option, "--version")) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return true;
    }
    if (!std::strcmp(option, "--help") || !std::strcmp(option, "-h")) {
        std::printf("Usage: velmora [--help | --version | --media-key KEY]\n"
                    "Shows what is playing in a panel around the screen's camera notch (or a notch-sized\n"
                    "area at the top centre). Push the pointer up into the notch to open it.\n"
                    "\n"
                    "  --media-key KEY  acts as if a media key was pressed, in the Velmora already running\n"
                    "                   in this session; KEY is play-pause, next, previous, play or pause.\n"
                    "                   For desktops where no program can take the keys (sway, Hyprland),\n"
                    "                   e.g. in sway's config: bindsym XF86AudioPlay exec velmora --media-key play-pause\n"
                    "                   Exits 1 when no Velmora runs.\n"
                    "\n"
                    "Settings: ~/.config/Velmora/Velmora.ini\n");
        return true;
    }
    return false;
}

// `velmora --media-key KEY`: hands the key to the running Velmora and returns the exit status.
int sendMediaKey(int argc, char **argv)
{
    const std::optional<velmora::MediaKey> key =
        argc == 3 ? velmora::mediaKeyForVerb(QString::fromLocal8Bit(argv[2])) : std::nullopt;
    if (!key) {
        std::fprintf(stderr, "Usage: velmora --media-key play-pause|next|previous|play|pause\n");
        return 2;
    }
    QCoreApplication app(argc, argv); // the socket needs one; no display is opened
    using Delivery = velmora::SessionInstance::Delivery;
    switch (velmora::SessionInstance::send({velmora::SessionRequest::Kind::mediaKey, *key})) {
    case Delivery::taken:
        return 0;
    case Delivery::noneRunning:
        std::fprintf(stderr, "Velmora is not running in this session, so the key went nowhere. Start velmora first.\n");
        return 1;
    case Delivery::noAnswer:
        std::fprintf(stderr, "Velmora is running in this session but did not answer.\n");
        return 1;
    case Delivery::refused:
        std::fprintf(stderr, "The running Velmora refused the key (an older version?). Restart it.\n");
        return 1;
    }
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (answeredOption(argc, argv))
        return 0;
    if (argc > 1 && !std::strcmp(argv[1], "--media-key"))
        return sendMediaKey(argc, argv);

    // The panel repaints small areas often (the bars, the scrolling title). Through X shared
    // memory each of them costs a completion round trip; sent inline they cost less than half.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        velmora::SessionEnvironment::setOwn("QT_XCB_NO_MITSHM", "1");
    const velmora::DisplayChoice route = velmora::DisplayStart::choose();
    velmora::logLine(route.logLine);
    QApplication app(argc, argv);
    // Qt has read its variables: what Velmora launches gets the session's own environment.
    velmora::SessionEnvironment::restore();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);

    int status = 0;
    const auto session = velmora::SessionInstance::claim(status); // a second start hands over here
    if (!session)
        return status;

#ifndef Q_OS_MACOS
    // On the native Wayland route the panel and the sensor are layer surfaces on a connection of
    // their own; Qt's windows (the settings) stay ordinary Wayland windows.
    std::unique_ptr<velmora::wayland::WaylandSurfaces> surfaces;
    if (route.route == velmora::DisplayRoute::nativeWayland) {
        surfaces = std::make_unique<velmora::wayland::WaylandSurfaces>();
        if (!surfaces->open(qgetenv("WAYLAND_DISPLAY")))
            velmora::logLine(QStringLiteral("Notch: no Wayland connection for the panel; it cannot show"));
    }
#endif
    velmora::MainMenu menu;
    // The composition root: the settings and the services outlive the owners they are handed to.
    velmora::Settings settings;
    QObject serviceOwner;
    const velmora::Services services = velmora::Services::complete({}, settings, &serviceOwner);
    velmora::AppDelegate delegate(settings, services);
    velmora::Diagnostics diagnostics(delegate, delegate.playback(), services);
    session->onReopen = [&delegate] { delegate.reopen(); };
    session->onMediaKey = [&delegate](velmora::MediaKey key) { delegate.playback().mediaKeyFromCommandLine(key); };
    velmora::setActivationPolicy(velmora::ActivationPolicy::accessory);
    QTimer::singleShot(0, &delegate, [&delegate, &diagnostics] {
        delegate.launch();
        diagnostics.start(); // the VELMORA_ switches, once the panel is there
    });
    return app.exec();
}
