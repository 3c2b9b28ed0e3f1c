// Reports the pointer entering, moving over, pressing on and leaving one top-level window, from
// that window's own events, with the global position and the held buttons, once the window has
// handled each event. Reports only.
#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class PointerWatch : public QObject {
public:
    // Watches `window` (a top-level widget) for as long as both live.
    explicit PointerWatch(QWidget *window);

    // The pointer is over the window: entered it, moved or pressed there. `buttons` as
    // Pointer::Sample counts them (bit 0 left, bit 1 middle, bit 2 right).
    std::function<void(QPointF global, unsigned buttons)> onOver;
    std::function<void()> onLeave; // left it, moved off it with a button held, or it was hidden

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchNativeWindow();
    void report(std::optional<QPointF> over, unsigned buttons);

    QWidget *window_;
    QPointer<QWindow> handle_; // Qt's window behind the widget: it receives every pointer event
};

} // namespace velmora
