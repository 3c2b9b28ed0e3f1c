// Pill layout.
#include "views/CollapsedView.h"

#include <QStringList>

#include "views/AccessibleInterfaces.h"
#include "views/Style.h"
#include "views/Unflipped.h"

namespace velmora {

CollapsedView::CollapsedView(QWidget *parent, const Clock &clock)
    : QWidget(parent), thumb(new ArtworkView(this)), wave(new WaveformView(this, clock))
{
    thumb->setCornerRadius(4);
    thumb->setBackground(grey(0.2));
    relayout();
}

QAccessibleInterface *CollapsedView::makeAccessible()
{
    // The text is read when asked for, so the interface needs no update when spoken_ changes.
    return new LeafTextAccessible(this, [this] { return spoken_; });
}

void CollapsedView::setNowPlaying(const std::optional<Track> &track)
{
    QString spoken = QStringLiteral("Nothing playing");
    if (track) {
        QStringList parts{track->name};
        if (!track->artist.isEmpty())
            parts << track->artist;
        spoken = (track->isPlaying ? QStringLiteral("Playing: ") : QStringLiteral("Paused: ")) + parts.join(QStringLiteral(", "));
    }
    // Repeated calls with the same track stay silent; screen readers are notified only when the
    // text differs.
    if (spoken == spoken_)
        return;
    // Stored before the notification, so a reader that asks back at once gets the new text.
    spoken_ = spoken;
    accessible::nameChanged(this);
}

void CollapsedView::relayout()
{
    const double W = width(), H = height();
    thumb->setGeometry(placeUnflipped({7, (H - 20) / 2, 20, 20}, H));
    // The bars are 20 wide, so starting at W - 28 leaves 8 free at the right: at W = 200 they span
    // 172 to 192.
    wave->setGeometry(placeUnflipped({W - 28, (H - 20) / 2, 20, 20}, H));
}

void CollapsedView::resizeEvent(QResizeEvent *)
{
    relayout();
}

} // namespace velmora
