// Velmora's entry point: builds the main menu and the controller, keeps the app off the taskbar
// (accessory), and runs the event loop. The controller's launch runs once the loop has started.
#include <QApplication>
#include <QTimer>

#include "base/Log.h"
#include "controller/AppDelegate.h"
#include "platform/ActivationPolicy.h"
#include "platform/WindowingPlatform.h"
#include "views/MainMenu.h"

int main(int argc, char **argv)
{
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

    velmora::MainMenu menu;
    velmora::AppDelegate delegate;
    velmora::setActivationPolicy(velmora::ActivationPolicy::accessory);
    QTimer::singleShot(0, &delegate, &velmora::AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
