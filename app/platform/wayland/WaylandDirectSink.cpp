// The band's sink: where the band shows, told by the main thread; shown by the animation's.
#include "platform/wayland/WaylandDirectSink.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cmath>
#include <mutex>

#include "base/MainThread.h"
#include "platform/wayland/BandSurface.h"
#include "platform/wayland/WidgetSurface.h"

namespace velmora::wayland {

struct WaylandDirectSink::Shared {
    BandSurface band; // the animation's thread's while a run goes on, the main thread's between runs

    // The main thread's alone.
    QPointer<WidgetSurface> surface; // the window's
    unsigned run = 0;     // counts the runs begun: answers meant for an earlier one are dropped
    bool running = false; // begun and not yet ended
    QRect area;           // the band's area in the window's device pixels
    QRect logicalArea;    // the same in the window's logical pixels

    // Handed from the main thread to the animation's.
    std::mutex lock;
    BandSurface::Place place;
    QImage first; // what the area shows as the run begins
    bool showFirst = false;
    bool moved = false;

    // The animation's thread's: what a sliding run slides, to show again at a new place.
    QImage strip, overlay;
    bool sliding = false;

    // On the animation's thread: whether the band must be shown (afresh) before this frame, and
    // where; `whole` gets what the area shows, if it is to be shown from pixels.
    bool mustShow(BandSurface::Place &at, QImage *whole)
    {
        std::lock_guard hold(lock);
        if (!showFirst && !moved && band.isShown())
            return false;
        at = place;
        if (whole)
            *whole = showFirst ? first : band.shown();
        showFirst = moved = false;
        first = QImage();
        return true;
    }

    // The band shows: the window's surface shows its area clear, unless the run ended meanwhile.
    static void showing(const std::shared_ptr<Shared> &shared)
    {
        runOnMain([alive = std::weak_ptr(shared), run = shared->run] {
            const auto s = alive.lock();
            if (s && s->surface && s->running && s->run == run)
                s->surface->showElsewhere(s->logicalArea);
        });
    }
};

WaylandDirectSink::WaylandDirectSink(const QByteArray &display, QWidget *window, WidgetSurface *surface)
    : window_(window), shared_(std::make_shared<Shared>())
{
    shared_->surface = surface;
    shared_->place.display = display;
    following_ = QObject::connect(surface, &WidgetSurface::placeChanged, surface, [this] { follow(); });
}

WaylandDirectSink::~WaylandDirectSink()
{
    QObject::disconnect(following_);
    if (shared_->surface)
        shared_->surface->showElsewhere({}); // the band goes with the sink: the window shows its own pixels
}

void WaylandDirectSink::follow()
{
    Shared &s = *shared_;
    if (!s.surface || !s.running || s.surface->frameOnOutput().isEmpty())
        return;
    std::lock_guard lock(s.lock);
    s.place.output = s.surface->output();
    s.place.onOutput = s.logicalArea.translated(s.surface->frameOnOutput().topLeft());
    s.place.overlay = s.surface->layer() == LayerSurface::Layer::overlay;
    s.moved = true;
}

bool WaylandDirectSink::begin(const QRect &deviceArea, const QImage &shown)
{
    if (!window_ || !shared_->surface || shared_->surface->frameOnOutput().isEmpty() || shown.size() != deviceArea.size())
        return false;
    // The band's pixels lie on the window's whole logical pixels, at an integer scale.
    const double ratio = window_->devicePixelRatioF();
    const int scale = int(std::lround(ratio));
    if (scale < 1 || std::abs(ratio - scale) > 1e-6 || deviceArea.x() % scale || deviceArea.y() % scale ||
        deviceArea.width() % scale || deviceArea.height() % scale)
        return false;
    if (shown.format() != QImage::Format_ARGB32_Premultiplied && shown.format() != QImage::Format_RGB32)
        return false; // other layouts than the surface's buffers (RGB32's padding byte is opaque)
    Shared &s = *shared_;
    ++s.run;
    s.running = true;
    s.area = deviceArea;
    s.logicalArea = QRect(deviceArea.topLeft() / scale, deviceArea.size() / scale);
    {
        std::lock_guard lock(s.lock);
        s.place.scale = scale;
        s.first = QImage(shown.constBits(), shown.width(), shown.height(), shown.bytesPerLine(),
                         QImage::Format_ARGB32_Premultiplied)
                      .copy();
        s.showFirst = true;
    }
    follow();
    return true;
}

bool WaylandDirectSink::put(const QRect &deviceRect, const uchar *pixels)
{
    Shared &s = *shared_;
    s.sliding = false;
    BandSurface::Place place;
    QImage whole;
    if (s.mustShow(place, &whole)) {
        if (!s.band.show(place, whole))
            return false;
        Shared::showing(shared_);
    }
    return s.band.update(deviceRect.translated(-s.area.topLeft()), pixels);
}

bool WaylandDirectSink::beginSlide(const QImage &strip, const QImage &overlay, int column)
{
    Shared &s = *shared_;
    BandSurface::Place place;
    {
        std::lock_guard lock(s.lock);
        place = s.place;
    }
    s.sliding = s.band.showSlide(place, strip, overlay, column);
    if (!s.sliding)
        return false; // the run's first frame is put as pixels, over the same place
    {
        std::lock_guard lock(s.lock);
        s.showFirst = false;
        s.first = QImage();
    }
    s.strip = strip;
    s.overlay = overlay;
    Shared::showing(shared_);
    return true;
}

bool WaylandDirectSink::slideTo(int column)
{
    Shared &s = *shared_;
    if (!s.sliding)
        return false;
    BandSurface::Place place;
    if (s.mustShow(place, nullptr)) {
        if (!s.band.showSlide(place, s.strip, s.overlay, column))
            return false;
        Shared::showing(shared_);
        return true;
    }
    return s.band.slideTo(column);
}

void WaylandDirectSink::settle() { shared_->band.settle(); }

void WaylandDirectSink::end()
{
    Shared &s = *shared_;
    s.running = false;
    if (!s.surface) {
        s.band.withdraw();
        return;
    }
    // The window's surface shows the area again from its backing store, with Qt's batch; only
    // once that is on its way does the band go, so neither order of the two shows a gap.
    s.surface->showElsewhere({});
    s.surface->painted(s.logicalArea);
    s.surface->afterPresent([alive = std::weak_ptr<Shared>(shared_), run = s.run] {
        const auto shared = alive.lock();
        if (shared && !shared->running && shared->run == run)
            shared->band.withdraw(); // no run since: the animation's thread is idle
    });
}

} // namespace velmora::wayland
