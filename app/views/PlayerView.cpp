// The player view: building, showing a track or a message, positions, buttons and layout.
#include "views/PlayerView.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "views/Style.h"
#include "views/Unflipped.h"

namespace velmora {

namespace {

// Builds the controls of the open panel, fills them from a track, a message or system statistics,
// and places them. currentTrack_ decides what the body is about: show() sets it, showMessage()
// clears it, and updatePosition(), seeking and the layout read it. The setters for mode, inset,
// notch width and right side store their value and then call relayout(), which takes its frames
// from currentLayout() and moves the children. User actions leave through callbacks that are
// checked when they fire, so the owner can assign them after construction.
SymbolButton *makeButton(QWidget *parent, const QString &symbol, double size, const QString &name)
{
    auto *button = new SymbolButton(parent);
    button->setSymbol(symbol, size, SymbolWeight::bold);
    button->setTint(Qt::white);
    button->setAccessibleName(name);
    return button;
}

} // namespace

// The body comes first because most controls are its children and disappear with it in stack mode.
// The gear, pill button, strip and stack area are children of the view itself, so hiding the body
// leaves them alone. The stack starts without a parent and is handed to the scroll area further
// down.
PlayerView::PlayerView(QWidget *parent, const Clock &clock)
    : QWidget(parent),
      body(new AccessiblePane(QAccessible::Pane, this)),
      artwork(new ArtworkView(body)),
      title(new MarqueeLabel(body, clock)),
      subtitle(new TextLabel(body)),
      elapsed(new TextLabel(body)),
      remaining(new TextLabel(body)),
      bar(new ProgressBar(body)),
      prevButton(makeButton(body, QStringLiteral("backward.end.fill"), 15, QStringLiteral("Previous"))),
      playButton(makeButton(body, QStringLiteral("play.fill"), 21, QStringLiteral("Play"))),
      nextButton(makeButton(body, QStringLiteral("forward.end.fill"), 15, QStringLiteral("Next"))),
      openButton(new PushButton(body)),
      cpuRow(new StatRow(QStringLiteral("CPU"), QColor::fromRgbF(0.96f, 0.65f, 0.14f), body)),
      ramRow(new StatRow(QStringLiteral("RAM"), QColor::fromRgbF(0.23f, 0.51f, 0.96f), body, QStringLiteral("Memory"))),
      diskRow(new StatRow(QStringLiteral("HD"), QColor::fromRgbF(0.55f, 0.36f, 0.96f), body, QStringLiteral("Disk"))),
      apps(new AppsView(body)),
      gearButton(makeButton(this, QStringLiteral("gearshape.fill"), 13, QStringLiteral("Settings"))),
      likeButton(makeButton(body, QStringLiteral("plus.circle"), 14, QString())),
      strip(new PlayerStrip(this)),
      stackScroll(new QScrollArea(this)),
      stack(new MediaStackView),
      pillButton(makeButton(this, QStringLiteral("eye.fill"), 13, QString()))
{
    artwork->setCornerRadius(8);
    artwork->setBackground(white(0.12));
    subtitle->setFont(uiFont(13, QFont::DemiBold));
    subtitle->setColor(white(0.72));
    subtitle->setAlignment(Qt::AlignHCenter);
    for (TextLabel *time : {elapsed, remaining}) {
        time->setFont(uiFont(12, QFont::Medium)); // the UI font's digits are all one width
        time->setColor(white(0.85));
    }
    elapsed->setAlignment(Qt::AlignRight);
    remaining->setAlignment(Qt::AlignLeft);
    elapsed->setText(QStringLiteral("0:00"));
    remaining->setText(QStringLiteral("-0:00"));
    elapsed->setAccessibleDescription(QStringLiteral("Elapsed"));
    remaining->setAccessibleDescription(QStringLiteral("Remaining"));
    artwork->setAccessibleName(QStringLiteral("Artwork"));
    bar->setAccessibleName(QStringLiteral("Position"));
    for (QWidget *opener : {static_cast<QWidget *>(artwork), static_cast<QWidget *>(title), static_cast<QWidget *>(subtitle)})
        opener->setCursor(Qt::PointingHandCursor);

    // The bar reports a fraction and the owner expects seconds: 0.25 of a 240 second track becomes
    // 60. Without a track there is no duration to scale, so the seek is dropped.
    bar->onSeek = [this](double fraction) {
        if (currentTrack_ && onSeek)
            onSeek(currentTrack_->duration * fraction);
    };
    prevButton->onClick = [this] { if (onPrevious) onPrevious(); };
    playButton->onClick = [this] { if (onPlayPause) onPlayPause(); };
    nextButton->onClick = [this] { if (onNext) onNext(); };
    openButton->onClick = [this] { if (onOpenSource) onOpenSource(); };
    gearButton->onClick = [this] { if (onSettings) onSettings(); };
    likeButton->onClick = [this] { if (onLike) onLike(); };
    pillButton->onClick = [this] { if (onTogglePill) onTogglePill(); };
    strip->onSelectStack = [this] { if (onSelectStack) onSelectStack(); };
    strip->onSelectPlayer = [this](const QString &id) { if (onSelectPlayer) onSelectPlayer(id); };

    gearButton->setTint(grey(0.75));
    gearButton->setToolTip(QStringLiteral("Velmora settings"));
    pillButton->setTint(grey(0.75));
    likeButton->hide();
    // The like and pill buttons were made with empty accessible names; these two calls supply
    // them, along with the tool tips.
    setLiked(std::nullopt);
    setPillShown(true); // until the owner applies the settings
    openButton->setText(QStringLiteral("Open Spotify"));
    openButton->hide();

    stackScroll->setAccessibleName(QStringLiteral("All media"));
    // Replacing the viewport discards the old one, so this must come before the viewport is
    // configured and before the stack is put into it.
    stackScroll->setViewport(new AccessiblePane(QAccessible::Pane));
    stackScroll->setFrameShape(QFrame::NoFrame);
    stackScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stackScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stackScroll->setAttribute(Qt::WA_TranslucentBackground);
    stackScroll->viewport()->setAutoFillBackground(false);
    stackScroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,90); border-radius: 3px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    stackScroll->setWidget(stack);
    stack->setAutoFillBackground(false); // setWidget turns it on; the panel shows through
    stackScroll->hide();
    // Looks up the view's callback at each call, so it may be assigned later; until then the
    // identifier itself stands as the name.
    stack->appName = [this](const QString &id) { return appName ? appName(id) : id; };
    // The number of rows determines the height of the stack, which relayout() sets.
    stack->onRowsChanged = [this] { relayout(); };

    // Sets the initial visibility of the right column. It also runs relayout(), so the children
    // must already exist here.
    setRightSide(QStringLiteral("stats"));

    showMessage(QStringLiteral("Nothing playing"), QStringLiteral("Play something in Spotify"), std::nullopt);
}

QAccessibleInterface *PlayerView::makeAccessible() { return new QAccessibleWidget(this, QAccessible::Pane); }

QString PlayerView::clock(double seconds)
{
    // NaN and infinity must be caught before the conversion to an integer, which is undefined for
    // them. The cap at 1e12 below keeps very large finite values in range too.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Rounds down, so 187.9 shows as 3:07. From 3600 on the hours appear and the minutes get two
    // digits: 3723 becomes 1:02:03.
    const qint64 n = qint64(std::floor(std::min(seconds, 1e12)));
    const qint64 minutes = n % 3600 / 60, secs = n % 60;
    if (n < 3600)
        return QString::asprintf("%d:%02d", int(minutes), int(secs));
    return QString::asprintf("%lld:%02d:%02d", n / 3600, int(minutes), int(secs));
}

void PlayerView::setTrackControlsVisible(bool visible)
{
    // Artwork, title and subtitle are left out because a message uses them as well.
    for (QWidget *w : {static_cast<QWidget *>(elapsed), static_cast<QWidget *>(remaining), static_cast<QWidget *>(bar),
                       static_cast<QWidget *>(prevButton), static_cast<QWidget *>(playButton), static_cast<QWidget *>(nextButton)})
        w->setHidden(!visible);
}

void PlayerView::showPlaceholder(const QString &symbol)
{
    artwork->setImage(QImage());
    artwork->setPlaceholder(symbol, 34, SymbolWeight::regular, grey(0.6));
}

void PlayerView::show(const Track &t, const QImage &artworkImage)
{
    // Must be worked out before currentTrack_ is overwritten. After a message there is no current
    // track, so even the track shown before it counts as new.
    const bool same = currentTrack_ && currentTrack_->key() == t.key();
    currentTrack_ = t;
    setTrackControlsVisible(true);
    likeButton->setHidden(!spotifySongID(t)); // Spotify songs only
    openButton->hide();
    title->setText(t.name);

    QString sub = t.artist;
    // Joins the parts that are not empty, so a missing artist or album leaves no stray separator:
    // a browser track without an album reads "Artist · Chrome".
    const auto append = [&sub](const QString &part) {
        if (part.isEmpty())
            return;
        if (!sub.isEmpty())
            sub += QStringLiteral(" · ");
        sub += part;
    };
    append(t.album);
    switch (t.source) {
    case MediaSource::spotify: break;
    case MediaSource::chrome: append(QStringLiteral("Chrome")); break;
    case MediaSource::safari: append(QStringLiteral("Safari")); break;
    // Falls back to the raw identifier when no name lookup is set.
    case MediaSource::system: append(appName ? appName(t.appID) : t.appID); break;
    }
    // Takes back the two lines that showMessage() allows.
    subtitle->setMaxLines(1);
    subtitle->setText(sub);

    // A new image always wins. Without one, the same track keeps what is on screen, while a
    // different track gets a placeholder so that it does not show the previous cover.
    if (!artworkImage.isNull())
        artwork->setImage(artworkImage);
    else if (!same)
        showPlaceholder(t.source == MediaSource::spotify ? QStringLiteral("music.note") : QStringLiteral("play.rectangle.fill"));
    setPlaying(t.isPlaying);
    updatePosition(t.position);
    // A repeated update of the same track skips the layout pass. Coming from a message always
    // counts as a different track, so the switch between the two layouts is not missed.
    if (!same)
        relayout();
}

void PlayerView::showMessage(const QString &titleText, const QString &detail, const std::optional<QString> &button)
{
    // Cleared first: from here updatePosition() and seeking do nothing, and the layout is computed
    // as having no track.
    currentTrack_.reset();
    title->setText(titleText);
    subtitle->setMaxLines(2);
    subtitle->setText(detail);
    setTrackControlsVisible(false);
    likeButton->hide();
    openButton->setHidden(!button);
    openButton->setText(button.value_or(QString()));
    bar->setDuration(0);
    showPlaceholder(QStringLiteral("music.note"));
    // Comes after the button text is set, because the layout takes the open button's fitted size
    // as input.
    relayout();
}

void PlayerView::updatePosition(double x)
{
    // During a drag the bar and times stay as they are, so playback updates do not pull the handle
    // away from the user.
    if (!currentTrack_ || bar->isDragging())
        return;
    double d = currentTrack_->duration;
    if (!std::isfinite(d) || d < 0)
        d = 0;
    if (!std::isfinite(x))
        x = 0;
    // Keeps the position within the track: 250 in a 200 second track shows 3:20 and -0:00. With an
    // unknown duration d is 0, so the position becomes 0 as well.
    x = std::min(std::max(x, 0.0), d);
    bar->setDuration(d);
    // The check avoids dividing by zero; 50 of 200 seconds gives 0.25.
    bar->setFraction(d > 0 ? x / d : 0);
    elapsed->setText(clock(x));
    // Both times are rounded down separately, so they can add up to one second less than the
    // duration: 50.6 of 200 shows 0:50 and -2:29.
    remaining->setText(QStringLiteral("-") + clock(d - x));
}

double PlayerView::barPixels() const
{
    return bar->width() * bar->devicePixelRatioF();
}

void PlayerView::setPlaying(bool playing)
{
    playButton->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 21, SymbolWeight::bold);
    accessible::setName(playButton, playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void PlayerView::setLiked(std::optional<bool> liked)
{
    // An unknown state looks the same as not liked and offers to add the song.
    if (liked.value_or(false)) {
        likeButton->setSymbol(QStringLiteral("checkmark.circle.fill"), 14, SymbolWeight::bold);
        likeButton->setTint(QColor::fromRgbF(0.12f, 0.84f, 0.38f));
        likeButton->setToolTip(QStringLiteral("In Liked Songs (click to remove)"));
        accessible::setName(likeButton, QStringLiteral("Remove from Liked Songs"));
    } else {
        likeButton->setSymbol(QStringLiteral("plus.circle"), 14, SymbolWeight::bold);
        likeButton->setTint(grey(0.75));
        likeButton->setToolTip(QStringLiteral("Add to Liked Songs"));
        accessible::setName(likeButton, QStringLiteral("Save to Liked Songs"));
    }
}

void PlayerView::setPillShown(bool shown)
{
    // The symbol and tool tip tell the present state, while the accessible name further down tells
    // what a press will do.
    pillButton->setSymbol(shown ? QStringLiteral("eye.fill") : QStringLiteral("eye.slash.fill"), 13, SymbolWeight::bold);
    pillButton->setToolTip(shown ? QStringLiteral("Song around the notch: shown (click to hide)")
                                 : QStringLiteral("Song around the notch: hidden (click to show)"));
    pillButton->setAlpha(shown ? 1.0 : 0.6);
    accessible::setName(pillButton, shown ? QStringLiteral("Hide the song around the notch")
                                          : QStringLiteral("Show the song around the notch"));
}

void PlayerView::show(const SystemSnapshot &s)
{
    const std::pair<StatRow *, double> rows[] = {{cpuRow, s.cpuPercent}, {ramRow, s.ramPercent}, {diskRow, s.diskPercent}};
    for (const auto &[row, percent] : rows) {
        row->setFraction(barFraction(percent));
        row->setValue(percentText(percent));
    }
    diskRow->setDetail(diskDetailText(s.diskUsedGB, s.diskTotalGB));
}

void PlayerView::setMode(PanelMode mode)
{
    mode_ = mode;
    body->setHidden(mode == PanelMode::stack);
    stackScroll->setHidden(mode == PanelMode::player);
    // The mode is not an input of the layout: hidden children get their frames too, so either side
    // is in place when it appears.
    relayout();
}

void PlayerView::setTopInset(double inset)
{
    topInset_ = inset;
    relayout();
}

void PlayerView::setNotchWidth(double width)
{
    notchWidth_ = width;
    relayout();
}

void PlayerView::setRightSide(const QString &side)
{
    rightSide_ = side;
    // The two comparisons are independent, so a value that is neither "stats" nor "apps" hides
    // both the rows and the launcher.
    const bool stats = side == QLatin1String("stats");
    for (StatRow *row : {cpuRow, ramRow, diskRow})
        row->setHidden(!stats);
    apps->setHidden(side != QLatin1String("apps"));
    relayout();
}

PlayerLayout PlayerView::currentLayout() const
{
    PlayerLayoutInput in;
    in.width = width();
    in.height = height();
    in.topInset = topInset_;
    in.notchWidth = notchWidth_;
    in.rightSide = rightSide_;
    in.hasTrack = currentTrack_.has_value();
    in.openButtonSize = openButton->fittedSize();
    in.rightWidth = rightWidth;
    return playerLayout(in);
}

void PlayerView::relayout()
{
    ++layoutPasses_;
    const PlayerLayout l = currentLayout();
    const double H = height();
    // Layout frames go through placeUnflipped() with the view's height, so new children should be
    // placed through this helper as well.
    const auto place = [H](QWidget *w, const QRectF &frame) { w->setGeometry(placeUnflipped(frame, H)); };
    place(body, l.body); // the body covers the whole view, so its children share these frames
    place(artwork, l.artwork);
    place(title, l.title);
    place(subtitle, l.subtitle);
    place(elapsed, l.elapsed);
    place(remaining, l.remaining);
    place(bar, l.bar);
    place(prevButton, l.prev);
    place(playButton, l.play);
    place(nextButton, l.next);
    place(openButton, l.open);
    place(likeButton, l.like);
    place(cpuRow, l.cpu);
    place(ramRow, l.ram);
    place(diskRow, l.disk);
    place(apps, l.apps);
    place(gearButton, l.gear);
    place(pillButton, l.pill);
    place(strip, l.strip);
    place(stackScroll, l.stackScroll);
    const double rowsHeight = MediaStackView::rowHeight * double(stack->rows.size());
    // A very small panel can give a negative height, which counts as no room.
    const double visible = std::max(l.stackScroll.height(), 0.0);
    // Makes room for the scroll bar only when the rows overflow, so a short list uses the full
    // width.
    const double scroller = rowsHeight > visible ? stackScroll->verticalScrollBar()->sizeHint().width() : 0;
    // The scroll area is not set to resize its widget, so the size is set here. With 300 of rows
    // in 200 of room the stack is 300 high and scrolls; with 100 of rows it is 200 high and fills
    // the area.
    stack->resize(int(std::max(l.stackScroll.width() - scroller, 0.0)), int(std::max(rowsHeight, visible)));
}

bool PlayerView::isOpenTarget(const QPointF &point) const
{
    // Needed because isHidden() below reports a widget's own hidden flag. In stack mode the body
    // is hidden, but its children do not count as hidden themselves.
    if (mode_ == PanelMode::stack)
        return false;
    for (const QWidget *w : {static_cast<const QWidget *>(artwork), static_cast<const QWidget *>(title), static_cast<const QWidget *>(subtitle)})
        if (!w->isHidden() && QRectF(w->geometry().translated(body->pos())).contains(point))
            return true;
    return false;
}

void PlayerView::resizeEvent(QResizeEvent *)
{
    relayout();
}

void PlayerView::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the event lets the press travel on to the parent widget.
    if (event->button() != Qt::LeftButton || !isOpenTarget(event->position()))
        return event->ignore();
    artwork->setAlpha(0.7);
    // The artwork dims for 120 ms as feedback. Passing it as the timer's context cancels the call
    // if the artwork is destroyed before then.
    QTimer::singleShot(120, artwork, [a = artwork] { a->setAlpha(1); });
    if (onOpenSource)
        onOpenSource();
}

} // namespace velmora
