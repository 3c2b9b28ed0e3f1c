// The thin rounded playback bar: shows a fraction, thickens under the pointer, and reports the
// fraction where a click or drag ended. Screen readers read it as a slider in seconds of the track
// and may set it, which is reported the same way. Never seeks by itself.
#pragma once
#include <QWidget>
#include <functional>

#include "views/Accessible.h"

namespace velmora {

class ProgressBar : public QWidget, public AccessibleView {
public:
    explicit ProgressBar(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    double fraction = 0;                   // shown while not dragging
    std::function<void(double)> onSeek;    // a click or drag ended at this fraction, or a screen reader set it

    // The track's length in seconds: the slider's range for screen readers (0: nothing to seek).
    void setDuration(double seconds);
    double duration() const { return duration_; }
    // Moves to `seconds` of the track and reports it as a seek; nothing without a length.
    void seekTo(double seconds);

    bool isDragging() const { return dragging_; }
    // Marks or clears a drag from outside (a release that never arrived); redraws.
    void setDragging(bool dragging);
    double dragFraction() const { return dragFraction_; }
    bool isHovering() const { return hovering_; }

    // Moves the played part; redraws only when that shows (another whole device pixel).
    void setFraction(double f);
    // Thickness drawn now: 7 under the pointer or while dragging, else 4.
    double thickness() const { return (hovering_ || dragging_) ? 7 : 4; }
    // The played part's width now (never narrower than the thickness).
    double playedWidth() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double fractionAt(double x) const;

    double duration_ = 0;
    bool dragging_ = false;
    double dragFraction_ = 0;
    bool hovering_ = false;
};

} // namespace velmora
