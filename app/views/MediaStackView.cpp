// Stack rows: rebuild rule, filling, placement and clicks.
#include "views/MediaStackView.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

#include "core/TrackMerge.h"

namespace velmora {

// Keeps one row widget per track, with row i showing track i of the last update(). A tap travels
// from a row's button or from a press on the row to a handler here, which reads the track from the
// row at that moment and hands it to the owner's callback. An unset callback makes the tap do
// nothing.
MediaStackView::MediaStackView(QWidget *parent)
    : QWidget(parent)
{
}

QAccessibleInterface *MediaStackView::makeAccessible() { return new QAccessibleWidget(this, QAccessible::List); }

QString MediaStackView::rowAppName(const Track &track) const
{
    switch (track.source) {
    case MediaSource::spotify: return QStringLiteral("Spotify");
    case MediaSource::chrome: return QStringLiteral("Chrome");
    case MediaSource::safari: return QStringLiteral("Safari");
    case MediaSource::system: return appName ? appName(track.appID) : track.appID;
    }
    return {};
}

void MediaStackView::update(const QList<Track> &tracks, const QHash<QString, QImage> &images)
{
    // Only the counts are compared, so the same number of different tracks reuses the widgets, and
    // two empty lists in a row rebuild nothing.
    const bool rebuild = rows.size() != tracks.size();
    if (rebuild) {
        for (Row *old : std::as_const(rows)) {
            // deleteLater() waits for the event loop, so without hiding, the old rows would stay
            // visible among the new ones until then.
            old->hide();
            old->deleteLater(); // may be the row whose button led here
        }
        rows.clear();
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            auto *row = new Row(this);
            // The lambda holds the button and not the track, because a refill gives the same row
            // another track.
            row->play->onClick = [this, b = row->play] { playTapped(b); };
            row->next->onClick = [this, b = row->next] { nextTapped(b); };
            row->onOpen = [this, row] { openTapped(row); };
            // A child added to a parent that is already visible stays hidden until it is shown.
            row->QWidget::show();
            rows.append(row);
        }
    }
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const Track &t = tracks[i];
        QImage icon = badgeFor ? badgeFor(t) : QImage();
        if (icon.isNull() && appIcon)
            icon = appIcon(playerBundleID(t));
        // images.value() gives a null image for a missing key, which the row paints as its
        // placeholder.
        rows[i]->show(t, images.value(t.key()), rowAppName(t), icon, i == tracks.size() - 1);
    }
    relayout();
    // Reported last, so the owner finds the rows already filled and placed.
    if (rebuild && onRowsChanged)
        onRowsChanged();
}

void MediaStackView::relayout()
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i]->setGeometry(QRectF(0, rowHeight * double(i), width(), rowHeight).toRect()); // counted from the top
        rows[i]->relayout(); // a hidden stack gets no resize events until shown
    }
}

void MediaStackView::resizeEvent(QResizeEvent *)
{
    relayout();
}

void MediaStackView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    for (Row *row : std::as_const(rows)) {
        if (!row->geometry().contains(p))
            continue;
        openTapped(row);
        return;
    }
    event->ignore();
}

void MediaStackView::openTapped(const Row *row)
{
    if (row->track() && onOpen)
        onOpen(*row->track());
}

void MediaStackView::playTapped(QAbstractButton *button)
{
    for (Row *row : std::as_const(rows))
        if (row->play == button) {
            if (row->track() && onPlayPause)
                onPlayPause(*row->track());
            return;
        }
}

void MediaStackView::nextTapped(QAbstractButton *button)
{
    for (Row *row : std::as_const(rows))
        if (row->next == button) {
            if (row->track() && onNext)
                onNext(*row->track());
            return;
        }
}

} // namespace velmora
