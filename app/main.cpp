// Velmora's entry point: makes the application object and runs its event loop.
#include <QApplication>

#include "base/Log.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    velmora::logLine(QStringLiteral("Notch: Velmora started"));
    return app.exec();
}
