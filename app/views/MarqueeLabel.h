// The one-line title that scrolls sideways in an endless loop when it is wider than the label,
// pausing 1.5 s at its start, with 14-pt faded edges. Its 60 Hz tick runs only while the text
// overflows and the label is on screen; time comes from the injected clock. With scrolling off
// (less motion) a text too wide is cut with an ellipsis and shown whole in its tool tip. Screen
// readers read the whole text.
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>
#include <array>
#include <optional>

#include "base/Clock.h"
#include "views/Accessible.h"
#include "views/DirectBand.h"
#include "views/FrameTimer.h"

namespace velmora {

class MarqueeLabel : public QWidget, public AccessibleView {
public:
    static constexpr double gap = 60;       // between the end of the text and its repeat
    static constexpr double stepSize = 0.6; // points per tick (36 pt/s at 60 ticks/s)
    static constexpr double pause = 1.5;    // seconds at the start of every loop
    static constexpr double fadeWidth = 14; // points at each edge

    explicit MarqueeLabel(QWidget *parent = nullptr, const Clock &clock = Clock::system());
    QAccessibleInterface *makeAccessible() override;

    // A different text restarts the loop (reset()); the same text changes nothing.
    void setText(const QString &text);
    QString text() const { return text_; }
    void setFont(const QFont &font);
    QFont labelFont() const { return font_; }
    void setColor(const QColor &color);
    // Off: the text never moves; one too wide is elided at its end (reset()).
    void setScrolls(bool scrolls);
    bool scrolls() const { return scrolls_; }
    // The text as drawn while it does not scroll: whole, or elided when too wide.
    QString stillText() const { return stillText_; }

    double offset() const { return offset_; }
    double pauseUntil() const { return pauseUntil_; }
    double textWidth() const { return textWidth_; } // ceil of the text's width
    bool overflows() const;   // textWidth() > width − 4, and then it scrolls unless scrolling is off
    // The tick runs, on the main thread or on the title's own (X11, while it scrolls).
    bool isTicking() const { return timer_.isActive() || direct_.runsAside(); }
    // The drawn text kept for scrolling: where it starts in the loop and its width, in points.
    // The whole loop while that is at most wholeLoopPixels wide, else about twice the label's width.
    double bufferedFrom() const { return windowStart_; }
    double bufferedWidth() const { return textImage_.isNull() ? 0 : textImage_.width() / textImage_.devicePixelRatio(); }
    // The fade mask's stops [0, e, 1 − e, 1] while overflowing; nothing while the text fits.
    std::optional<std::array<double, 4>> fadeLocations() const;

    // Back to the start with a fresh pause; (re)decides between scrolling and centred text.
    void reset();
    // One tick: waits out the pause, then moves 0.6 pt; after a full loop, back to 0 and pause.
    void step() { advance(1); }
    // `frames` ticks, the last one now. Returns in how many ticks the text next moves to
    // another device pixel or the pause ends: the ticks between change no pixel.
    int advance(int frames);
    static constexpr int lookAhead = 120; // ticks looked ahead at most (the pause is 90)
    static constexpr int wholeLoopPixels = 4096; // widest loop of text kept drawn whole
    // One tick at time `now` of the offset and the pause of a text `textWidth` wide.
    static void move(double &offset, double &pauseUntil, double now, double textWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Hands the scrolling to the title's own thread, where the display can put from one; true
    // when it runs there now.
    bool handAside();
    // Takes it back, the offset and pause as the thread left them; true when it ran aside.
    // `repainting` is what Qt paints afresh now.
    bool reclaim(const QRegion &repainting = {});
    void measure();
    // Draws the stretch of the loop that starts `from` points into it (the whole text when it fits).
    void renderWindow(double from);
    void renderFadeMask();
    void paintText(QPainter &painter);

    const Clock &clock_;
    QString text_;
    QFont font_;
    QColor color_ = Qt::white;
    double textWidth_ = 0;
    bool scrolls_ = true;
    QString stillText_;     // drawn centred while not scrolling
    double stillWidth_ = 0; // its width, ceiled
    double offset_ = 0;
    double pauseUntil_;
    bool masked_ = false;
    FrameTimer timer_;
    QImage textImage_;   // the text from windowStart_ drawn once; scrolling only moves it
    double windowStart_ = 0;
    QImage frame_;     // reused compositing buffer for the faded edges
    QImage fadeMask_;  // the faded edges' mask at frame_'s size
    DirectBand direct_{this}; // each step goes straight to the screen
};

} // namespace velmora
