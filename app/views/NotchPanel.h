// The panel window at the top centre: frameless, never takes focus, lives in the top space.
// Its frame is set and read in global bottom-left points; the flip to Qt happens here only.
// Knows nothing about hover or media. Screen readers see the window "Velmora panel".
#pragma once
#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>

#include "core/Rect.h"
#include "views/Accessible.h"
#include "views/TopSpaceWindow.h"

namespace velmora {

class NotchPanel : public TopSpaceWindow, public AccessibleView {
    Q_OBJECT
public:
    static constexpr int level = 1001; // one below the sensor's 1002

    NotchPanel(QWidget *content, DisplayBackend &display);
    QAccessibleInterface *makeAccessible() override;

    Rect frame() const;
    void setFrame(const Rect &r);
    // Animates the frame; `done` runs when the animation ends (not when another replaces it).
    // No time (less motion): the frame is set at once and `done` runs before this returns.
    void animateFrame(const Rect &to, double seconds, const QEasingCurve &curve, std::function<void()> done = {});

    // The window's corner radius at its current width (the content view knows the rule).
    std::function<double()> cornerRadius;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    QWidget *content_;
    QPointer<QPropertyAnimation> animation_;
};

// The timing curve of the open and close animations: cubic Bézier (0.4, 0, 0.2, 1).
QEasingCurve panelCurve();

} // namespace velmora
