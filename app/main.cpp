// Velmora's entry point: claims the session (a second start only asks the first to show its
// settings), builds the main menu and the controller, keeps the app off the taskbar (accessory),
// and runs the event loop. The controller's launch runs once the loop has started.
#include <QApplication>
#include <QTimer>

#include "controller/AppDelegate.h"
#include "platform/ActivationPolicy.h"
#include "platform/SessionInstance.h"
#include "views/MainMenu.h"

int main(int argc, char **argv)
{
    // The panel repaints small areas often (the bars, the scrolling title). Through X shared
    // memory each of them costs a completion round trip; sent inline they cost less than half.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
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
