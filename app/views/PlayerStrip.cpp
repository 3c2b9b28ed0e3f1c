// Strip layout, selection markers, scrolling and the edge fade.
#include "views/PlayerStrip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/PlatformTexts.h"
#include "views/AccessibleInterfaces.h"
#include "views/Style.h"
#include "views/ToolTipText.h"
#include "views/Unflipped.h"

namespace velmora {

namespace {
// Lays out, scrolls and paints a row of player tabs beside a grid button, and passes clicks on to
// callbacks. update() stores the entries, brings the tab buttons in line with them and calls
// relayout(), which places the children, works out the selection and ends in
// SideScroll::scrollTo(). That call reports back through scrolled(), which recomputes the fade
// from the new offset and asks for a repaint. The buttons take clicks but paint nothing;
// SideScroll::paintEvent() draws their icons from the fields stored on them. appButtons and
// entries_ share one order, so an index into one is valid for the other.
constexpr double pitch = PlayerStrip::tab + PlayerStrip::gap; // 29: one tab and its gap
}

QAccessibleInterface *PlayerStrip::TabButton::makeAccessible()
{
    // A press from a screen reader goes through click(), so it takes the same path to appTapped()
    // as a mouse click. The state lambda reads the button when asked, so it reports the current
    // selection.
    return new PressAccessible(this, QAccessible::PageTab, [this] { click(); }, [this](QAccessible::State &state) {
        state.selectable = true;
        state.selected = selected;
    });
}

PlayerStrip::Flipped::Flipped(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Players"));
}

QAccessibleInterface *PlayerStrip::Flipped::makeAccessible() { return new QAccessibleWidget(this, QAccessible::PageTabList); }

PlayerStrip::SideScroll::SideScroll(PlayerStrip *strip, QWidget *parent)
    : QWidget(parent), tabs(new Flipped(this)), strip_(strip)
{
}

QAccessibleInterface *PlayerStrip::SideScroll::makeAccessible() { return new QAccessibleWidget(this, QAccessible::Pane); }

QAccessibleInterface *PlayerStrip::makeAccessible() { return new QAccessibleWidget(this, QAccessible::ToolBar); }

double PlayerStrip::SideScroll::maxOffset() const
{
    // relayout() makes the tabs at least as wide as the window onto them, so this is 0 when they
    // fit. The floor at 0 also keeps the range given to std::clamp valid, which needs its lower
    // bound not to exceed the upper.
    return std::max(0.0, double(tabs->width() - width()));
}

void PlayerStrip::SideScroll::scrollTo(double x)
{
    const double clamped = std::clamp(x, 0.0, maxOffset());
    // The offset keeps its fraction and only the widget position is rounded, so a run of small
    // scroll steps adds up instead of being lost.
    offset_ = clamped;
    tabs->move(-qRound(offset_), 0);
    strip_->scrolled();
}

void PlayerStrip::SideScroll::wheelEvent(QWheelEvent *event)
{
    // Devices that report pixels are followed one to one. Others report angles, where 120 is one
    // wheel notch, and a notch moves the row by 8: one notch down gives -1, so the offset grows by
    // 8.
    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    const double k = precise ? 1 : 8;
    // A vertical wheel moves the tabs sideways; a sideways gesture scrolls as usual.
    const double along = std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
    scrollTo(offset_ - k * along);
    // Accepted even when the offset is already at its limit, so the wheel does not go on to scroll
    // a parent.
    event->accept();
}

void PlayerStrip::SideScroll::paintEvent(QPaintEvent *)
{
    const Fade &fade = strip_->fade();
    const double dpr = devicePixelRatioF();
    QPainter out(this);
    QPainter *p = &out;
    QPainter buffer;
    // While the fade is active the row is drawn into an image first, because the mask at the end
    // cuts alpha out of whatever it is painted on. Without a fade it is drawn straight to the
    // widget.
    if (fade.active) {
        // The buffer is sized in device pixels, so it stays sharp on dense screens: 150 wide at a
        // ratio of 1.5 gives 225 pixels.
        const QSize size(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
        if (frame_.size() != size) {
            frame_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            frame_.setDevicePixelRatio(dpr);
        }
        // The image is reused between paints, so the previous frame must be cleared.
        frame_.fill(Qt::transparent);
        buffer.begin(&frame_);
        p = &buffer;
    }
    p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Highlight, underline and button geometry are in the coordinates of the tabs widget; this
    // shift brings them into the visible window.
    p->translate(-offset_, 0);
    p->setPen(Qt::NoPen);
    if (tabs->highlightShown) {
        p->setBrush(white(0.16));
        p->drawRoundedRect(tabs->highlight, 6, 6);
        p->setBrush(Qt::white);
        p->drawRoundedRect(tabs->underline, 1, 1);
    }
    for (TabButton *button : std::as_const(strip_->appButtons)) {
        if (button->icon.isNull())
            continue;
        const QRectF box = button->geometry();
        // Fits the icon into the button's box without distortion: a 64 x 32 icon in an 18 x 18 box
        // becomes 18 x 9, centred.
        QRectF target(QPointF(0, 0), QSizeF(button->icon.size()).scaled(box.size(), Qt::KeepAspectRatio));
        target.moveCenter(box.center());
        // A paused player's tab held down is drawn at 0.5 * 0.6 = 0.3.
        p->setOpacity(button->alpha * (button->isDown() ? 0.6 : 1.0));
        p->drawImage(target, button->icon);
    }
    if (!fade.active)
        return;
    // The mask belongs to the window, not to the scrolled tabs, and must not inherit the opacity
    // of the last icon.
    p->resetTransform();
    p->setOpacity(1);
    QLinearGradient mask(0, 0, width(), 0);
    mask.setColorAt(0, fade.leftFades ? Qt::transparent : Qt::black);
    mask.setColorAt(fade.f, Qt::black);
    mask.setColorAt(1 - fade.f, Qt::black);
    mask.setColorAt(1, fade.rightFades ? Qt::transparent : Qt::black);
    // DestinationIn keeps the drawn pixels in proportion to the mask's alpha, so only the
    // transparency of the gradient matters, not its black.
    p->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p->fillRect(QRectF(0, 0, width(), height()), mask);
    buffer.end();
    out.drawImage(QPointF(0, 0), frame_);
}

PlayerStrip::PlayerStrip(QWidget *parent)
    : QWidget(parent), gridButton(new SymbolButton(this)), scroll(new SideScroll(this, this))
{
    gridButton->setSymbol(QStringLiteral("square.grid.2x2.fill"), 12, SymbolWeight::semibold);
    gridButton->setTint(grey(0.85));
    gridButton->setToolTip(PlatformTexts::allMediaToolTip());
    gridButton->setAccessibleName(QStringLiteral("All media"));
    gridButton->onClick = [this] { gridTapped(); };
    relayout();
}

void PlayerStrip::update(const QList<Entry> &entries, const QString &selected)
{
    // Every render shows the players again; the same players, icons and states change nothing.
    const auto same = [](const Entry &a, const Entry &b) {
        return a.playerID == b.playerID && a.name == b.name && a.playing == b.playing &&
               a.icon.cacheKey() == b.icon.cacheKey();
    };
    if (shown_ && selected == selected_ && std::equal(entries.cbegin(), entries.cend(), entries_.cbegin(), entries_.cend(), same))
        return;
    shown_ = true;
    bool sameIDs = entries.size() == entries_.size();
    for (qsizetype i = 0; sameIDs && i < entries.size(); ++i)
        sameIDs = entries[i].playerID == entries_[i].playerID;
    if (!sameIDs) {
        for (TabButton *old : std::as_const(appButtons)) {
            old->hide();
            old->deleteLater(); // may be the button whose click led here
        }
        appButtons.clear();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            auto *button = new TabButton(scroll->tabs);
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QAbstractButton::clicked, this, [this, button] { appTapped(button); });
            button->show();
            appButtons.append(button);
        }
    }
    entries_ = entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        TabButton *button = appButtons[i];
        button->icon = entries[i].icon;
        button->setToolTip(plainToolTip(entries[i].name + (entries[i].playing ? QStringLiteral(" (playing)") : QStringLiteral(" (paused)"))));
        accessible::setName(button, entries[i].name + (entries[i].playing ? QStringLiteral(", playing") : QStringLiteral(", paused")));
        button->alpha = entries[i].playing ? 1.0 : 0.5;
    }
    selected_ = selected;
    const bool single = entries.size() < 2;
    gridButton->setHidden(single);
    relayout();
    scroll->update();
}

QRectF PlayerStrip::gridHighlight() const
{
    return gridButton->geometry();
}

QRectF PlayerStrip::gridUnderline() const
{
    // 12 x 2, centred 1 pt under the grid button.
    const QRectF button = gridButton->geometry();
    return QRectF(button.center().x() - 6, button.bottom() + 1, 12, 2);
}

QRectF PlayerStrip::divider() const
{
    const double H = height(), y = (H - 24) / 2;
    return unflip(QRectF(31, y + 5, 1, 14), H);
}

void PlayerStrip::relayout()
{
    const double W = width(), H = height(), y = (H - 24) / 2;
    gridButton->setGeometry(placeUnflipped({0, y, tab, 24}, H));
    // isHidden() reports the explicit hide, so the layout is right even before the window is
    // shown. With the grid button the tabs start at 26 + 9 = 35, leaving room for the divider at
    // 31.
    const double e = gridButton->isHidden() ? 0 : tab + 9;
    scroll->setGeometry(placeUnflipped({e, 0, std::max(W - e, 0.0), H}, H));
    // Uses the scroll width set just above. Three tabs need 29 * 3 + 2 = 89, and a wider window
    // stretches the document to its own width.
    const double D = std::max(pitch * double(appButtons.size()) + 2, double(scroll->width()));
    scroll->tabs->setGeometry(-qRound(scroll->offset()), 0, qRound(D), qRound(H));
    for (qsizetype i = 0; i < appButtons.size(); ++i)
        appButtons[i]->setGeometry(QRectF(pitch * double(i) + 6, y + 3, 18, 18).toRect()); // tabs are top-left

    gridSelected_ = selected_ == QLatin1String("stack") && !gridButton->isHidden();
    gridButton->setTint(gridSelected_ ? white() : white(0.7));

    qsizetype index = -1;
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].playerID == selected_) {
            index = i;
            break;
        }
    for (qsizetype i = 0; i < appButtons.size(); ++i) {
        TabButton *button = appButtons[i];
        if (button->selected == (i == index))
            continue;
        // Set before the notification, so a reader that asks back gets the new value. The flag
        // below marks which state changed, and is true for a deselected tab as well.
        button->selected = i == index;
        QAccessible::State changed;
        changed.selected = true;
        accessible::stateChanged(button, changed);
    }
    Flipped *tabs = scroll->tabs;
    tabs->highlightShown = index >= 0;
    if (index >= 0) {
        tabs->highlight = QRectF(pitch * double(index) + 2, y, tab, 24);
        tabs->underline = QRectF(tabs->highlight.center().x() - 6, tabs->highlight.bottom() + 1, 12, 2);
        // Scrolls to the selected tab once per change of selection, so later updates and resizes
        // do not undo the user's own scrolling.
        if (lastScrolledTo_ != selected_) {
            lastScrolledTo_ = selected_;
            // Asks for one tab's width of room on either side, so the neighbours show too. For
            // index 5 the highlight spans 147 to 173 and the wanted range 121 to 199; with 150
            // visible from offset 0 the row scrolls to 49, if the tabs reach that far.
            const QRectF wanted = tabs->highlight.adjusted(-tab, 0, tab, 0);
            const double visible = scroll->width();
            if (wanted.left() < scroll->offset())
                scroll->scrollTo(wanted.left());
            else if (wanted.right() > scroll->offset() + visible)
                scroll->scrollTo(wanted.right() - visible);
        }
    }
    scroll->scrollTo(scroll->offset()); // re-clamps after a size change; updates the fade
    QWidget::update();
}

void PlayerStrip::updateFade()
{
    const double w = scroll->width(), x = scroll->offset(), D = scroll->tabs->width();
    if (w > 0 && w + 1 < D) {
        fade_.active = true;
        // Fades over 16 points, but at most a quarter of the width, so the two inner gradient
        // stops never cross: a width of 200 gives 0.08, a width of 40 gives 0.25.
        fade_.f = std::min(16 / w, 0.25);
        fade_.leftFades = x > 1;
        fade_.rightFades = w + x < D - 1;
    } else {
        fade_ = Fade{};
    }
}

void PlayerStrip::scrolled()
{
    updateFade();
    scroll->update();
}

void PlayerStrip::gridTapped()
{
    if (onSelectStack)
        onSelectStack();
}

void PlayerStrip::appTapped(QAbstractButton *button)
{
    // The index is looked up at click time. A button already replaced by update() is no longer in
    // the list, gives -1 and is ignored.
    const qsizetype index = appButtons.indexOf(static_cast<TabButton *>(button));
    if (index < 0 || index >= entries_.size())
        return;
    if (onSelectPlayer)
        onSelectPlayer(entries_[index].playerID);
}

void PlayerStrip::resizeEvent(QResizeEvent *)
{
    relayout();
}

void PlayerStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (gridSelected_) {
        painter.setBrush(white(0.16));
        painter.drawRoundedRect(gridHighlight(), 6, 6);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(gridUnderline(), 1, 1);
    }
    if (dividerShown())
        painter.fillRect(divider(), white(0.22));
}

} // namespace velmora
