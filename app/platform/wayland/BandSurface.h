// An animation's band (the sound bars, the scrolling title) shown by the animation's own thread
// over the window it belongs to: a small layer surface of its own, on a Wayland connection of its
// own, so that neither its frames nor the compositor's answers to them wake the main thread, whose
// connection carries the window. It takes no pointer input, and asks for no frame callbacks (the
// animation keeps its own time). Used by one thread at a time; it never waits but in show(),
// showSlide() and settle(), on that thread.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/wayland/Owned.h"

namespace velmora::wayland {

class ShmBuffer;
class ShmStrip;

class BandSurface {
public:
    // Where the band shows: the compositor (a WAYLAND_DISPLAY name or a socket path), the output
    // (its registry name), the band's place on it in logical pixels, the integer scale its pixels
    // are drawn at, and the layer (overlay, or top).
    struct Place {
        QByteArray display;
        uint32_t output = 0;
        QRect onOutput;
        int scale = 1;
        bool overlay = true;
        bool operator==(const Place &) const = default;
    };

    BandSurface();
    ~BandSurface();
    BandSurface(const BandSurface &) = delete;
    BandSurface &operator=(const BandSurface &) = delete;

    // Shows `whole` (ARGB32 premultiplied, the band's size x scale) at `place`: the surface is
    // made (again, at a new place), and the compositor's configure waited for. False when it
    // cannot be shown there (no compositor, no layer shell, the output gone).
    bool show(const Place &place, const QImage &whole);
    bool isShown() const { return layer_ != nullptr && !closed_; }
    // What the band shows (or last showed), at its size x scale.
    const QImage &shown() const { return frame_; }
    // Shows `pixels` (rows one after the other, 32 bits a pixel) at `rows` (the band's pixels)
    // from the next frame on. False when the connection broke; a frame with no free buffer is
    // carried by the next.
    bool update(const QRect &rows, const uchar *pixels);
    // Returns once the compositor has everything sent so far, a frame that waited for a buffer
    // included.
    void settle();
    // Shows the band from now on as a window onto `strip` (the band's height x scale, at least its
    // width, ARGB32 premultiplied) at `column` (the strip's pixel at the band's left edge), under
    // `overlay` (the band's size x scale), a still picture over it. The strip is shared with the
    // compositor once, and each window onto it is a buffer into that memory, so slideTo() sends
    // no pixels. False when the compositor cannot stack one surface on another, or the band
    // cannot show there.
    bool showSlide(const Place &place, const QImage &strip, const QImage &overlay, int column);
    bool isSliding() const { return strip_ != nullptr; }
    // From the next frame on, the band shows the strip from `column` on (kept within the strip).
    // False when the connection broke.
    bool slideTo(int column);
    // The band's surface goes (its buffers and the connection stay for the next show).
    void withdraw();

private:
    bool open(const QByteArray &display); // a connection of its own, and the globals it needs
    bool bindOutput(uint32_t global);
    bool makeSurface(const Place &place); // the layer surface at `place`, configured
    void readWaiting(); // the compositor's answers that arrived, without waiting for more
    bool present();
    int freeBuffer(); // an index, or -1 while the compositor holds every buffer

    struct Globals;
    friend struct BandEvents;

    // Released in the reverse order: the buffers, the layer surface and the surface it was made
    // of, the output and the globals, then the connection (flushed as it closes).
    Owned<wl_display> display_;
    QByteArray displayName_;
    std::unique_ptr<Globals> globals_;
    Owned<wl_output> output_;
    uint32_t outputGlobal_ = 0;
    Owned<wl_surface> surface_;
    Owned<zwlr_layer_surface_v1> layer_;
    // While the band slides: the strip, the window onto it the band shows, and the overlay
    // stacked over it.
    std::unique_ptr<ShmStrip> strip_;
    Owned<wl_buffer> window_;
    std::unique_ptr<ShmBuffer> overlayBuffer_;
    Owned<wl_surface> overlaySurface_;
    Owned<wl_subsurface> overlay_;
    int column_ = 0;
    unsigned slides_ = 0;
    std::array<std::unique_ptr<ShmBuffer>, 4> buffers_;
    // The band is small: each frame goes into its buffer whole, which costs less than keeping
    // count of what each of four buffers lacks.
    QImage frame_; // what the band shows, at its size x scale
    bool changed_ = false; // not shown yet, or no buffer was free for it
    Place place_;
    bool configured_ = false;
    bool closed_ = false;
};

} // namespace velmora::wayland
