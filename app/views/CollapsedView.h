// The pill around the notch: the artwork thumbnail in the left wing and the sound bars in the
// right wing. It only shows; whether the pill is on screen is the controller's decision.
#pragma once
#include <QWidget>

#include "base/Clock.h"
#include "views/ArtworkView.h"
#include "views/WaveformView.h"

namespace velmora {

class CollapsedView : public QWidget {
public:
    explicit CollapsedView(QWidget *parent = nullptr, const Clock &clock = Clock::system());

    ArtworkView *const thumb; // 20 x 20, corner radius 4, opaque white 0.2 behind the image
    WaveformView *const wave;

    // The thumbnail's image; a null image empties it.
    void setThumb(const QImage &image) { thumb->setImage(image); }

    // Thumbnail x 7, bars 28 pt from the right end, both 20 x 20 and centred vertically.
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace velmora
