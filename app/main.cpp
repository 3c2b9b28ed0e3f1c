// Velmora's entry point: claims the session (a second start only asks the first to show its
// settings), builds the main menu and the controller, keeps the app off the taskbar (accessory),
// and runs the event loop. The controller's launch runs once the loop has started.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "controller/AppDelegate.h"
#include "platform/ActivationPolicy.h"
#include "platform/WindowingPlatform.h"
#include "platform/SessionInstance.h"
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
        std::printf("Usage: velmora [--help | --version]\n"
                    "Shows what is playing in a panel around the screen's camera notch (or a notch-sized\n"
                    "area at the top centre). Push the pointer up into the notch to open it.\n"
                    "Settings: ~/.config/Velmora/Velmora.ini\n");
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    if (answeredOption(argc, argv))
        return 0;

    // The panel repaints small areas often (the bars, the scrolling title). Through X shared
    // memory each of them costs a completion round trip; sent inline they cost less than half.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Under Wayland the panel could neither place itself nor see the pointer: run through XWayland.
    if (const QString note = velmora::WindowingPlatform::choose(); !note.isEmpty())
        velmora::logLine(note);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);

    int status = 0;
    const auto session = velmora::SessionInstance::claim(status); // a second start hands over here
    if (!session)
        return status;

    velmora::MainMenu menu;
    velmora::AppDelegate delegate;
    session->onReopen = [&delegate] { delegate.applicationShouldHandleReopen(); };
    velmora::setActivationPolicy(velmora::ActivationPolicy::accessory);
    QTimer::singleShot(0, &delegate, &velmora::AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
