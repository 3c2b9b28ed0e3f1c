// Marquee state, tick and painting. The visible stretch of the text is rendered once and then
// blitted at the offset, so a tick costs one small composite and a very long title costs no more
// memory than a short one.
#include "views/MarqueeLabel.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/AccessibleInterfaces.h"
#include "views/Blend.h"
#include "views/Style.h"
#include "views/ToolTipText.h"

namespace velmora {

MarqueeLabel::MarqueeLabel(QWidget *parent, const Clock &clock)
    : QWidget(parent), clock_(clock), font_(uiFont(16, QFont::DemiBold)), pauseUntil_(clock.now()),
      timer_([this](int frames) { return advance(frames); })
{
    timer_.setPacedBy(this);
}

void MarqueeLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    measure();
    reset();
    if (accessibleName().isEmpty()) // the text is its name
        accessible::nameChanged(this);
}

QAccessibleInterface *MarqueeLabel::makeAccessible()
{
    return new TextAccessible(this, [this] { return text_; });
}

void MarqueeLabel::setFont(const QFont &font)
{
    font_ = font;
    measure();
    reset();
}

void MarqueeLabel::setColor(const QColor &color)
{
    color_ = color;
    textImage_ = QImage(); // drawn again at the next paint
    update();
}

void MarqueeLabel::setScrolls(bool scrolls)
{
    if (scrolls == scrolls_)
        return;
    scrolls_ = scrolls;
    reset();
}

void MarqueeLabel::measure()
{
    textWidth_ = std::ceil(QFontMetricsF(font_).horizontalAdvance(text_));
}

bool MarqueeLabel::overflows() const
{
    return textWidth() > width() - 4;
}

std::optional<std::array<double, 4>> MarqueeLabel::fadeLocations() const
{
    if (!masked_)
        return std::nullopt;
    const double e = std::min(fadeWidth / std::max(double(width()), 1.0), 0.45);
    return std::array<double, 4>{0, e, 1 - e, 1};
}

void MarqueeLabel::reset()
{
    direct_.takeBack(); // starts afresh: where the thread had got to does not matter
    offset_ = 0;
    pauseUntil_ = clock_.now() + pause;
    timer_.stop();
    masked_ = overflows() && scrolls_;
    const bool elided = overflows() && !scrolls_;
    const QFontMetricsF fm(font_);
    stillText_ = elided ? fm.elidedText(text_, Qt::ElideRight, std::max(width() - 4, 0)) : text_;
    stillWidth_ = std::ceil(fm.horizontalAdvance(stillText_));
    const QString tip = elided ? plainToolTip(text_) : QString(); // the whole title where it is cut
    if (toolTip() != tip)
        setToolTip(tip);
    textImage_ = QImage();
    if (masked_ && isVisible())
        timer_.start();
    update();
}

void MarqueeLabel::move(double &offset, double &pauseUntil, double now, double textWidth)
{
    if (now < pauseUntil)
        return;
    offset += stepSize;
    if (offset >= textWidth + gap) {
        offset = 0;
        pauseUntil = now + pause;
    }
}

namespace {
// The scrolling title as its own thread runs it: the offset and the pause, its time moving by
// whole ticks from the hand-over, and the drawn stretch of text and the fade mask, shared and
// only read. Text is drawn on the main thread: once a title too long to be drawn whole scrolls
// past the stretch (or starts its loop again) the thread hands it back, which draws the next one.
class TitleAside : public AsideAnimation::Frames {
public:
    TitleAside(double offset, double pauseUntil, double t, double textWidth, double windowStart, QImage text,
               QImage mask, int edge, QSize frame)
        : offset(offset), pauseUntil(pauseUntil), t_(t), textWidth_(textWidth), windowStart_(windowStart),
          text_(std::move(text)), mask_(std::move(mask)), edge_(edge), frame_(frame), ink_(inkRows(text_, frame))
    {
    }

    std::pair<QRect, int> advance(int frames) override
    {
        const int drawnAt = qRound(-offset);
        t_ += frames * FrameTimer::frame;
        for (int k = frames - 1; k >= 0; --k)
            MarqueeLabel::move(offset, pauseUntil, t_ - k * FrameTimer::frame, textWidth_);
        if (!covered(offset))
            return {QRect(), 0};
        const QRect rows = qRound(-offset) != drawnAt ? ink_ : QRect();
        double o = offset, p = pauseUntil;
        for (int k = 1; k < MarqueeLabel::lookAhead; ++k) {
            MarqueeLabel::move(o, p, t_ + k * FrameTimer::frame, textWidth_);
            if (qRound(-o) != qRound(-offset))
                return {rows, k};
        }
        return {rows, MarqueeLabel::lookAhead};
    }

    // As paintText composes it: the stretch at the offset, its two edge strips faded by the mask,
    // the whole over what lies under the label.
    void draw(QImage &frame, const QRect &rows) override
    {
        const int shift = qRound(windowStart_ - offset), width = frame_.width();
        const int from = std::max(0, shift), to = std::min(width, shift + text_.width());
        // The faded edges, then the middle, which the mask leaves whole. No branch per pixel:
        // clear text leaves the background as it was and solid text covers it, exactly, and a
        // branch on the text's edges costs more than the blend.
        const int middleFrom = std::clamp(edge_, from, to), middleTo = std::clamp(width - edge_, middleFrom, to);
        for (int y = rows.top(); y <= rows.bottom() && y < text_.height(); ++y) {
            const QRgb *text = reinterpret_cast<const QRgb *>(text_.constScanLine(y)) - shift;
            const auto *mask = reinterpret_cast<const QRgb *>(mask_.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(frame.scanLine(y));
            const auto faded = [&](int a, int b) {
                for (int x = a; x < b; ++x)
                    out[x] = over(scaled(text[x], qAlpha(mask[x])), out[x]);
            };
            faded(from, middleFrom);
            faded(middleTo, to);
            for (int x = middleFrom; x < middleTo; ++x)
                out[x] = over(text[x], out[x]);
        }
    }

    // Over a background that is one opaque colour along each row (the panel's solid black), the
    // title only slides: the strip is the drawn text over each row's colour, and the overlay
    // that row's colour where the mask fades the text, so that the overlay over the strip is
    // what draw() composes: mask x text + background x (1 - mask x text's alpha).
    Slide slide(const QImage &background) const override
    {
        if (background.size() != frame_ || text_.height() != frame_.height() || text_.width() < frame_.width()
            || (background.format() != QImage::Format_ARGB32_Premultiplied && background.format() != QImage::Format_RGB32))
            return {};
        Slide slide{QImage(text_.size(), QImage::Format_ARGB32_Premultiplied), QImage(frame_, QImage::Format_ARGB32_Premultiplied)};
        for (int y = 0; y < frame_.height(); ++y) {
            const auto *under = reinterpret_cast<const QRgb *>(background.constScanLine(y));
            const QRgb colour = under[0];
            if (qAlpha(colour) != 255 || std::any_of(under, under + frame_.width(), [colour](QRgb p) { return p != colour; }))
                return {};
            const auto *text = reinterpret_cast<const QRgb *>(text_.constScanLine(y));
            auto *strip = reinterpret_cast<QRgb *>(slide.strip.scanLine(y));
            for (int x = 0; x < text_.width(); ++x)
                strip[x] = over(text[x], colour);
            const auto *mask = reinterpret_cast<const QRgb *>(mask_.constScanLine(y));
            auto *overlay = reinterpret_cast<QRgb *>(slide.overlay.scanLine(y));
            for (int x = 0; x < frame_.width(); ++x) // clear between the fades, which draw() leaves unmasked
                overlay[x] = x >= edge_ && x < frame_.width() - edge_ ? 0 : scaled(colour, 255 - qAlpha(mask[x]));
        }
        return slide;
    }
    int slideColumn() const override { return -qRound(windowStart_ - offset); }

    double offset, pauseUntil;

private:
    bool covered(double o) const { return o >= windowStart_ && o + frame_.width() <= windowStart_ + text_.width(); }

    // The label's rows the text draws in: the others show the background whatever the offset.
    static QRect inkRows(const QImage &text, QSize frame)
    {
        int top = frame.height(), bottom = -1;
        for (int y = 0; y < std::min(text.height(), frame.height()); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(text.constScanLine(y));
            if (std::any_of(row, row + text.width(), [](QRgb p) { return p != 0; })) {
                top = std::min(top, y);
                bottom = y;
            }
        }
        return bottom < top ? QRect() : QRect(0, top, frame.width(), bottom - top + 1);
    }

    double t_;
    const double textWidth_, windowStart_;
    const QImage text_, mask_;
    const int edge_;
    const QSize frame_;
    const QRect ink_;
};
} // namespace

bool MarqueeLabel::handAside()
{
    // Only where the stretch lands on whole device pixels as Qt draws it, one per point.
    if (!masked_ || !isVisible() || devicePixelRatioF() != 1 || textImage_.isNull() || fadeMask_.size() != size())
        return false;
    const int edge = std::min(int(std::ceil(fadeWidth)) + 1, (width() + 1) / 2);
    auto frames = std::make_unique<TitleAside>(offset_, pauseUntil_, clock_.now(), textWidth_, windowStart_, textImage_,
                                               fadeMask_, edge, size());
    return direct_.runAside(std::move(frames), [this] {
        if (!reclaim() || !masked_ || !isVisible())
            return;
        // Back on the main thread, one step on from the last frame the thread put (the step that
        // left the stretch, or the loop's new start): drawn now with the next stretch, after
        // which the tick hands it over again.
        update();
        timer_.start();
    });
}

bool MarqueeLabel::reclaim(const QRegion &repainting)
{
    std::unique_ptr<AsideAnimation::Frames> frames = direct_.takeBack(repainting);
    if (!frames)
        return false;
    const auto &title = static_cast<TitleAside &>(*frames);
    offset_ = title.offset;
    pauseUntil_ = title.pauseUntil;
    return true;
}

int MarqueeLabel::advance(int frames)
{
    const double now = clock_.now();
    // The text image is drawn on whole device pixels: a step that does not reach the next pixel
    // would repaint the same picture.
    const double dpr = devicePixelRatioF();
    const int drawnAt = qRound(-offset_ * dpr);
    for (int k = frames - 1; k >= 0; --k) // the skipped ticks at their own times, then this one
        move(offset_, pauseUntil_, now - k * FrameTimer::frame, textWidth_);
    if (qRound(-offset_ * dpr) != drawnAt && direct_.show(rect(), [this](QPainter &painter) { paintText(painter); })
        && handAside()) {
        timer_.stop();
        return 1;
    }
    // The ticks until the text reaches the next pixel: they are kept and replayed then.
    double offset = offset_, pauseUntil = pauseUntil_;
    const int shownAt = qRound(-offset_ * dpr);
    for (int k = 1; k < lookAhead; ++k) {
        move(offset, pauseUntil, now + k * FrameTimer::frame, textWidth_);
        if (qRound(-offset * dpr) != shownAt)
            return k;
    }
    return lookAhead;
}

void MarqueeLabel::renderWindow(double from)
{
    const double dpr = devicePixelRatioF();
    const QFontMetricsF fm(font_);
    // The whole loop when it is no wider than wholeLoopPixels: drawn once, it scrolls round and
    // round from that one drawing, so the title's thread never hands it back for a new stretch.
    // A longer title keeps twice the label's width, drawn afresh about once per width scrolled.
    const double loop = textWidth_ + gap + width();
    const bool wholeLoop = masked_ && loop * dpr <= wholeLoopPixels;
    const double span = !masked_ ? stillWidth_ + 2 : wholeLoop ? loop : std::min(std::max(2.0 * width(), 256.0), loop);
    windowStart_ = masked_ && !wholeLoop ? from : 0;
    const QSize size(int(std::ceil(span * dpr)), int(std::ceil(std::max(height(), 1) * dpr)));
    textImage_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    textImage_.setDevicePixelRatio(dpr);
    textImage_.fill(Qt::transparent);
    QPainter painter(&textImage_);
    painter.setFont(font_);
    painter.setPen(color_);
    const double baseline = (height() - fm.height()) / 2 + fm.ascent();
    painter.drawText(QPointF(-windowStart_, baseline), masked_ ? text_ : stillText_);
    if (masked_) // the repeat that follows the gap
        painter.drawText(QPointF(textWidth_ + gap - windowStart_, baseline), text_);
}

void MarqueeLabel::paintEvent(QPaintEvent *event)
{
    // A repaint of the title's area (its own or its parents'): the thread's background is gone.
    if (reclaim(event->region()) && masked_ && isVisible())
        timer_.start();
    direct_.keepBackground(event);
    QPainter painter(this);
    paintText(painter);
}

void MarqueeLabel::paintText(QPainter &painter)
{
    if (text_.isEmpty())
        return;
    const bool covered = !textImage_.isNull() && textImage_.devicePixelRatio() == devicePixelRatioF()
        && (!masked_ || (offset_ >= windowStart_ && offset_ + width() <= windowStart_ + bufferedWidth()));
    if (!covered) // scrolled past the drawn stretch, changed, or moved to a screen of another density
        renderWindow(offset_);
    if (!masked_) {
        painter.drawImage(QPointF((width() - stillWidth_) / 2, 0), textImage_);
        return;
    }
    const double dpr = devicePixelRatioF();
    const QSize size(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (frame_.size() != size) {
        frame_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(dpr);
        renderFadeMask();
    }
    frame_.fill(Qt::transparent);
    QPainter p(&frame_);
    p.drawImage(QPointF(windowStart_ - offset_, 0), textImage_);
    // The mask is opaque between its two fades and keeps those pixels as they are: only the
    // edges are masked (widened to whole pixels), so a tick blends two thin strips.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    const int edge = std::min(int(std::ceil(fadeWidth * dpr)) + 1, (size.width() + 1) / 2);
    p.resetTransform();
    for (const QRect strip : {QRect(0, 0, edge, size.height()), QRect(size.width() - edge, 0, edge, size.height())})
        p.drawImage(strip, fadeMask_, strip);
    p.end();
    painter.drawImage(QPointF(0, 0), frame_);
}

void MarqueeLabel::renderFadeMask()
{
    // Drawn once per size: clear at both ends, opaque between the fades.
    fadeMask_ = QImage(frame_.size(), QImage::Format_ARGB32_Premultiplied);
    fadeMask_.setDevicePixelRatio(frame_.devicePixelRatio());
    fadeMask_.fill(Qt::transparent);
    const auto stops = *fadeLocations();
    QLinearGradient fade(0, 0, width(), 0);
    fade.setColorAt(stops[0], Qt::transparent);
    fade.setColorAt(stops[1], Qt::black);
    fade.setColorAt(stops[2], Qt::black);
    fade.setColorAt(stops[3], Qt::transparent);
    QPainter p(&fadeMask_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(0, 0, width(), height()), fade);
}

void MarqueeLabel::resizeEvent(QResizeEvent *)
{
    reset(); // a size change restarts the loop
}

void MarqueeLabel::showEvent(QShowEvent *)
{
    reset();
}

void MarqueeLabel::hideEvent(QHideEvent *)
{
    reclaim();
    timer_.stop(); // nobody sees it: no ticks
}

} // namespace velmora
