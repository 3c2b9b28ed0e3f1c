// The thin rounded playback bar: shows a fraction, thickens under the pointer, and reports the
// fraction where a click or drag ended. Never seeks by itself.
#pragma once
#include <QWidget>
#include <functional>

namespace velmora {

class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    double fraction = 0;                   // shown while not dragging
    std::function<void(double)> onSeek;    // a click or drag ended at this fraction

    bool isDragging() const { return dragging_; }
    // Marks or clears a drag from outside (a release that never arrived); redraws.
    void setDragging(bool dragging);
    double dragFraction() const { return dragFraction_; }
    bool isHovering() const { return hovering_; }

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

    bool dragging_ = false;
    double dragFraction_ = 0;
    bool hovering_ = false;
};

} // namespace velmora
