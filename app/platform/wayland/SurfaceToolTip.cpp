// Tool tips over the layer surfaces.
#include "platform/wayland/SurfaceToolTip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace velmora::wayland {

namespace {
// Follows the pointer as it is reported and shows one shared label once it has rested. pointerAt()
// remembers the widget, window and position and restarts a single-shot timer; its timeout runs
// rest(), which looks up the text and places the label. Changing widget, pressing a button or
// leaving goes through hide(), which stops the timer as well, so no late tip appears.
constexpr int restMs = 700; // as long as Qt's own tool tips wait
constexpr int below = 20;   // the tip's top, under the pointer's tip
} // namespace

SurfaceToolTip::SurfaceToolTip(const std::function<void(QWidget *label)> &adopt) : label_(std::make_unique<QLabel>())
{
    label_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    label_->setPalette(QToolTip::palette());
    label_->setFont(QToolTip::font());
    label_->setAutoFillBackground(true);
    label_->setMargin(4);
    label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    adopt(label_.get());
    wait_.setSingleShot(true);
    wait_.setInterval(restMs);
    connect(&wait_, &QTimer::timeout, this, &SurfaceToolTip::rest);
}

SurfaceToolTip::~SurfaceToolTip() = default;

QString SurfaceToolTip::toolTipAt(QWidget *window, QPoint local)
{
    for (QWidget *w = window->childAt(local); w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty())
            return w->toolTip();
        // Stops at the window itself, so the tip of a parent beyond it is not used.
        if (w == window)
            break;
    }
    return window->toolTip();
}

void SurfaceToolTip::pointerAt(QWidget *window, QPointF global, Qt::MouseButtons buttons)
{
    // Near the screen's bottom the tip can lie under the pointer; taken as a new window, it would
    // hide itself.
    if (window == label_.get())
        return;
    QWidget *under = window->childAt(window->mapFromGlobal(global).toPoint());
    if (buttons != Qt::NoButton || under != under_ || window != window_) {
        hide();
        under_ = under;
        window_ = window;
    }
    global_ = global;
    if (buttons == Qt::NoButton && !label_->isVisible())
        wait_.start(); // a tip shows once the pointer rests
}

void SurfaceToolTip::pointerGone()
{
    hide();
    under_ = nullptr;
    window_ = nullptr;
}

QString SurfaceToolTip::shownText() const { return label_->isVisible() ? label_->text() : QString(); }

void SurfaceToolTip::rest()
{
    // The window may have been destroyed during the wait, which clears the QPointer.
    if (!window_)
        return;
    const QString text = toolTipAt(window_, window_->mapFromGlobal(global_).toPoint());
    if (text.isEmpty())
        return;
    label_->setText(text);
    label_->adjustSize();
    // Below the pointer, kept on its screen.
    QRect frame(QPoint(int(global_.x()) - label_->width() / 2, int(global_.y()) + below), label_->size());
    if (const QScreen *screen = QGuiApplication::screenAt(global_.toPoint())) {
        const QRect area = screen->geometry();
        // On a screen spanning 0 to 1919, a label 200 wide for a pointer at 1900 would start at
        // 1800 and is moved to 1719. The inner max keeps the bounds in order for a label wider
        // than the screen, which then starts at the left edge.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(std::min(frame.top(), area.bottom() - frame.height()));
    }
    label_->setGeometry(frame);
    label_->show();
}

void SurfaceToolTip::hide()
{
    wait_.stop();
    label_->hide();
}

} // namespace velmora::wayland
