// An animation's frames put over a window's layer surface from the animation's own thread, on the
// native Wayland route: through a band surface of their own (BandSurface, on a connection of its
// own), since the window's connection is the main thread's. While the band shows, the window's
// surface shows the band's area clear, so the band's pixels show whichever of the two the
// compositor stacks on top; once the animation is handed back, the window's surface shows the
// area again and only then does the band go. Made, begun, ended and destroyed on the main
// thread; put and settled on the animation's.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/DirectSink.h"

class QWidget;

namespace velmora::wayland {

class WidgetSurface;

class WaylandDirectSink : public DirectSink {
public:
    // `display` names the compositor as the window's own connection reached it.
    WaylandDirectSink(const QByteArray &display, QWidget *window, WidgetSurface *surface);
    ~WaylandDirectSink() override;

    bool begin(const QRect &deviceArea, const QImage &shown) override;
    bool put(const QRect &deviceRect, const uchar *pixels) override;
    bool beginSlide(const QImage &strip, const QImage &overlay, int column) override;
    bool slideTo(int column) override;
    void settle() override;
    void end() override;

private:
    struct Shared;
    void follow(); // the window's surface moved, or went onto another layer or output

    QPointer<QWidget> window_;
    QMetaObject::Connection following_;
    std::shared_ptr<Shared> shared_;
};

} // namespace velmora::wayland
