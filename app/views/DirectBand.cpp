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

bool DirectBand::show(const QRect &band, const std::function<void(QPainter &)> &draw)
{
    QImage *store = backingImage();
    TopSpaceWindow *window = TopSpaceWindow::of(widget_);
    const double ratio = store ? store->devicePixelRatio() : 1;
    const QRect whole = inStore(widget_->rect(), ratio);
    if (!window || !store || store->depth() != 32 || faded() || !widget_->isVisible() || background_.size() != whole.size()
        || background_.format() != store->format() || !store->rect().contains(whole)) {
        widget_->update(background_.isNull() ? widget_->rect() : band);
        return false;
    }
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

} // namespace velmora
