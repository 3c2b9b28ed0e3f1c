// Tool tips for the widgets shown as layer surfaces. Qt shows a tool tip only for a pointer it
// heard of from the window system, and as a popup of a Qt window, neither of which exists here:
// this watches the pointer the surfaces report and, once it rests on a widget with a tool tip,
// shows the text in a small surface of its own below the pointer, until the pointer moves off
// that widget, presses or leaves.
#pragma once
#include <QLabel>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <memory>

class QWidget;

namespace velmora::wayland {

class SurfaceToolTip : public QObject {
public:
    // `show` takes the label (a top-level, not shown yet) into a surface of its own.
    explicit SurfaceToolTip(const std::function<void(QWidget *label)> &adopt);
    ~SurfaceToolTip() override;

    // The pointer over `window` at `global` (Qt global coordinates) with `buttons` held.
    void pointerAt(QWidget *window, QPointF global, Qt::MouseButtons buttons);
    // The pointer left every surface.
    void pointerGone();

    // The text shown now; empty while hidden.
    QString shownText() const;

    // The text the widget under `local` (in `window`) or its nearest parent gives as tool tip.
    static QString toolTipAt(QWidget *window, QPoint local);

private:
    void rest();
    void hide();

    std::unique_ptr<QLabel> label_;
    QTimer wait_;
    QPointer<QWidget> window_;
    QPointer<QWidget> under_; // the widget whose tip is shown or awaited
    QPointF global_;
};

} // namespace velmora::wayland
