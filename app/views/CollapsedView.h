// The pill around the notch: the artwork thumbnail in the left wing and the sound bars in the
// right wing. Screen readers read it as one text naming what plays. It only shows; whether the
// pill is on screen is the controller's decision.
#pragma once
#include <QWidget>
#include <optional>

#include "base/Clock.h"
#include "core/Media.h"
#include "views/Accessible.h"
#include "views/ArtworkView.h"
#include "views/WaveformView.h"

namespace velmora {

class CollapsedView : public QWidget, public AccessibleView {
public:
    explicit CollapsedView(QWidget *parent = nullptr, const Clock &clock = Clock::system());
    QAccessibleInterface *makeAccessible() override;

    ArtworkView *const thumb; // 20 x 20, corner radius 4, opaque white 0.2 behind the image
    WaveformView *const wave;

    // The thumbnail's image; a null image empties it.
    void setThumb(const QImage &image) { thumb->setImage(image); }

    // What screen readers hear: "Playing: Title, Artist", "Paused: …", or "Nothing playing".
    void setNowPlaying(const std::optional<Track> &track);
    QString spokenText() const { return spoken_; }

    // Thumbnail x 7, bars 28 pt from the right end, both 20 x 20 and centred vertically.
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString spoken_ = QStringLiteral("Nothing playing");
};

} // namespace velmora
