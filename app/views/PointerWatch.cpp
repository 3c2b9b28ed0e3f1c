// The pointer watch. The filter sits on the widget's QWindow, which receives every motion (a
// widget sees motion only with tracking on), and moves to a new QWindow when Qt recreates it.
#include "views/PointerWatch.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform/Pointer.h"

namespace velmora {

PointerWatch::PointerWatch(QWidget *window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
    watchNativeWindow();
}

void PointerWatch::watchNativeWindow()
{
    QWindow *handle = window_->windowHandle();
    if (handle == handle_)
        return;
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_)
        handle_->installEventFilter(this);
}

bool PointerWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            watchNativeWindow();
        else if (event->type() == QEvent::Hide)
            report(std::nullopt, 0); // a hidden window gets no leave of its own
        return false;
    }
    if (watched != handle_)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        report(static_cast<QEnterEvent *>(event)->globalPosition(), Pointer::buttonBits(QGuiApplication::mouseButtons()));
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // While a button is held the window receives motion from anywhere: only motion over it
        // counts as over it.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool over = handle_->geometry().contains(mouse->globalPosition().toPoint());
        report(over ? std::optional(mouse->globalPosition()) : std::nullopt, Pointer::buttonBits(mouse->buttons()));
        break;
    }
    case QEvent::Leave:
        report(std::nullopt, 0);
        break;
    default:
        break;
    }
    return false;
}

void PointerWatch::report(std::optional<QPointF> over, unsigned buttons)
{
    // After the window has handled the event, so what it changed (a drag's end) is seen.
    QMetaObject::invokeMethod(
        this,
        [this, over, buttons] {
            if (over && onOver)
                onOver(*over, buttons);
            else if (!over && onLeave)
                onLeave();
        },
        Qt::QueuedConnection);
}

} // namespace velmora
