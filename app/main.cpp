// Velmora's entry point: answers --help, --version, --media-key and --panel (which only hand a
// key or a panel verb to the running Velmora), refuses any other word and a start without a display, claims the session (a
// second start only asks the first to show its settings), builds the main menu, the services and
// the owners, keeps the app off the taskbar (accessory), and runs the event loop. The
// owners' launch runs once the loop has started.
#include <QApplication>
#include <QTimer>
#include <memory>
#include <cstdio>
#include <optional>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/Diagnostics.h"
#include "controller/Owners.h"
#include "core/CommandLine.h"
#include "core/Settings.h"
#include "core/SessionRequest.h"
#include "core/Switches.h"
#include "platform/ActivationPolicy.h"
#include "platform/DisplayBackend.h"
#include "platform/SessionEnvironment.h"
#include "platform/SessionInstance.h"
#include "platform/DisplayStart.h"
#include "views/MainMenu.h"

namespace {
// `velmora --media-key KEY` and `velmora --panel VERB`: hands the request (`what` names it in
// messages: "the key") to the running Velmora and returns the exit status.
int sendToRunning(int argc, char **argv, const velmora::SessionRequest &request, const char *what)
{
    QCoreApplication app(argc, argv); // the socket needs one; no display is opened
    using Delivery = velmora::SessionInstance::Delivery;
    switch (velmora::SessionInstance::send(request)) {
    case Delivery::taken:
        return 0;
    case Delivery::noneRunning:
        std::fprintf(stderr, "Velmora is not running in this session, so %s went nowhere. Start velmora first.\n", what);
        return 1;
    case Delivery::noAnswer:
        std::fprintf(stderr, "Velmora is running in this session but did not answer.\n");
        return 1;
    case Delivery::refused:
        std::fprintf(stderr, "The running Velmora refused %s (an older version?). Restart it.\n", what);
        return 1;
    }
    return 1;
}

// What the command line asks for, answered before Qt starts; none when the panel is to start.
std::optional<int> answeredCommandLine(int argc, char **argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const velmora::Launch launch = velmora::decideLaunch(words, qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    switch (launch.action) {
    case velmora::Launch::Action::start:
        return std::nullopt;
    case velmora::Launch::Action::help:
        std::fputs(velmora::commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case velmora::Launch::Action::version:
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    case velmora::Launch::Action::mediaKey:
        return sendToRunning(argc, argv, {velmora::SessionRequest::Kind::mediaKey, launch.key}, "the key");
    case velmora::Launch::Action::panel:
        return sendToRunning(argc, argv, {velmora::SessionRequest::Kind::panel, {}, launch.verb}, "the request");
    case velmora::Launch::Action::refuse:
        std::fputs(launch.message.toLocal8Bit().constData(), stderr);
        return launch.exitStatus;
    }
    return std::nullopt;
}
} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> status = answeredCommandLine(argc, argv))
        return *status;

    // The panel repaints small areas often (the bars, the scrolling title). Through X shared
    // memory each of them costs a completion round trip; sent inline they cost less than half.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        velmora::SessionEnvironment::setOwn("QT_XCB_NO_MITSHM", "1");
    const velmora::Switches switches = velmora::Switches::fromEnvironment(); // the VELMORA_ switches, once
    const velmora::DisplayChoice route = velmora::DisplayStart::choose(switches.forceXWayland);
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

    // The display backend of the route, once; it outlives the panel's windows.
    const std::unique_ptr<velmora::DisplayBackend> display = velmora::DisplayBackend::forRoute(route);
    velmora::MainMenu menu;
    // The composition root: the settings and the services outlive the owners they are handed to.
    velmora::Settings settings;
    QObject serviceOwner;
    velmora::Services given;
    given.display = display.get();
    const velmora::Services services = velmora::Services::complete(given, settings, &serviceOwner);
    services.account->logSignInAddress = switches.noBrowser;
    // The owners: the playback, Liked Songs, the panel, its presenter and the tray, connected.
    velmora::Owners owners(settings, services, velmora::Clock::system(), switches);
    velmora::Diagnostics diagnostics(owners, services, switches);
    session->onReopen = [&owners] { owners.tray.openSettings(); };
    session->onMediaKey = [&owners](velmora::MediaKey key) { owners.playback.mediaKeyFromCommandLine(key); };
    session->onPanel = [&owners](velmora::PanelVerb verb) { owners.panel.panelVerb(verb); };
    velmora::setActivationPolicy(velmora::ActivationPolicy::accessory);
    QTimer::singleShot(0, &owners.panel, [&owners, &diagnostics] {
        owners.launch();
        diagnostics.start(); // the VELMORA_ switches, once the panel is there
    });
    return app.exec();
}
