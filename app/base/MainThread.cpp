// Posting to the main thread through the application object's event queue.
#include "base/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace velmora {

void runOnMain(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool isMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace velmora
