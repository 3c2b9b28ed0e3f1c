// The direct band's background, frame and put.
#include "views/DirectBand.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstring>

#include "views/TopSpaceWindow.h"

namespace velmora {

QImage *DirectBand::backingImage() const
{
    QBackingStore *store = widget_->window()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
}

bool DirectBand::faded() const
{
    // Through an enabled effect Qt paints the widget off screen and blends it: the backing store
    // holds the blend, not what the widget draws.
    for (const QWidget *w = widget_; w; w = w->parentWidget())
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled())
            return true;
    return false;
}

QRect DirectBand::inStore(const QRect &r, double ratio) const
{
    const QRectF window(widget_->mapTo(widget_->window(), r.topLeft()), r.size());
    return QRectF(window.topLeft() * ratio, window.size() * ratio).toAlignedRect();
}

void DirectBand::keepBackground(const QPaintEvent *event)
{
    background_ = QImage();
    const QImage *store = backingImage();
    if (!store || faded() || !(QRegion(widget_->rect()) - event->region()).isEmpty())
        return;
    const QRect area = inStore(widget_->rect(), store->devicePixelRatio());
    if (store->rect().contains(area))
        background_ = store->copy(area);
}

QImage *DirectBand::storeToShowIn(QRect &whole) const
{
    QImage *store = backingImage();
    if (!store || !TopSpaceWindow::of(widget_))
        return nullptr;
    whole = inStore(widget_->rect(), store->devicePixelRatio());
    if (store->depth() != 32 || faded() || !widget_->isVisible() || background_.size() != whole.size()
        || background_.format() != store->format() || !store->rect().contains(whole))
        return nullptr;
    return store;
}

bool DirectBand::show(const QRect &band, const std::function<void(QPainter &)> &draw)
{
    QRect whole;
    QImage *store = storeToShowIn(whole);
    TopSpaceWindow *window = TopSpaceWindow::of(widget_);
    if (!store) {
        widget_->update(background_.isNull() ? widget_->rect() : band);
        return false;
    }
    const double ratio = store->devicePixelRatio();
    // Whole rows of the widget: they lie one after the other in the frame, which is put as it is.
    const QRect rows = QRect(0, band.y(), widget_->width(), band.height()) & widget_->rect();
    const QRect target = inStore(rows, ratio);
    if (target.isEmpty())
        return true;
    if (frame_.size() != background_.size() || frame_.format() != background_.format()) {
        frame_ = QImage(background_.size(), background_.format()); // kept: its paint engine is made once
        frame_.setDevicePixelRatio(ratio);
    }
    const int top = target.y() - whole.y();
    const qsizetype rowBytes = frame_.bytesPerLine();
    std::memcpy(frame_.scanLine(top), background_.constScanLine(top), size_t(rowBytes * target.height()));
    {
        QPainter painter(&frame_); // what it draws outside the rows is never shown, and overwritten first
        draw(painter);
    }
    const QImage shown(frame_.constScanLine(top), target.width(), target.height(), rowBytes, frame_.format());
    // The backing store keeps the same pixels: an expose, or a repaint of a neighbour, flushes them.
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(store->scanLine(target.y() + y) + qsizetype(target.x()) * 4, shown.constScanLine(y), size_t(rowBytes));
    if (window->showDirect(target, shown))
        return true;
    widget_->update(band);
    return false;
}

bool DirectBand::runAside(std::unique_ptr<AsideAnimation::Frames> frames, std::function<void()> ended)
{
    QRect whole;
    QImage *store = storeToShowIn(whole);
    if (!store)
        return false;
    TopSpaceWindow *window = TopSpaceWindow::of(widget_);
    if (asideWindow_ != window->winId()) { // a sink once per native window
        aside_.reset();
        asideFailed_ = false;
        asideWindow_ = window->winId();
        if (std::unique_ptr<DirectSink> sink = window->directSink())
            aside_ = std::make_unique<AsideAnimation>(std::move(sink), widget_, [this](bool failed) {
                asideFailed_ = asideFailed_ || failed; // a display that failed once is not asked again for this window
                if (onAsideEnded_)
                    onAsideEnded_();
            });
    }
    if (!aside_ || asideFailed_)
        return false;
    if (!aside_->start(std::move(frames), background_, store->copy(whole), whole.topLeft()))
        return false;
    onAsideEnded_ = std::move(ended);
    return true;
}

std::unique_ptr<AsideAnimation::Frames> DirectBand::takeBack(const QRegion &repainting)
{
    if (!runsAside())
        return nullptr;
    AsideAnimation::Stopped stopped = aside_->stop();
    QImage *store = backingImage();
    if (!store) {
        aside_->handedBack();
        return std::move(stopped.frames);
    }
    const double ratio = store->devicePixelRatio();
    const QRect whole = inStore(widget_->rect(), ratio);
    if (stopped.shown.size() == whole.size() && stopped.shown.format() == store->format() && store->rect().contains(whole)) {
        for (const QRect &part : QRegion(widget_->rect()) - repainting) {
            const QRect area = inStore(part, ratio) & whole;
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::memcpy(store->scanLine(y) + qsizetype(area.x()) * 4,
                            stopped.shown.constScanLine(y - whole.y()) + qsizetype(area.x() - whole.x()) * 4,
                            size_t(area.width()) * 4);
        }
    }
    aside_->handedBack();
    return std::move(stopped.frames);
}

} // namespace velmora
