// The panel's keyboard focus and its ring.
#include "views/PanelKeyboard.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include "views/PlayerView.h"
#include "views/Style.h"

namespace velmora {

namespace {
// Gives the panel a keyboard focus of its own, apart from Qt's, since the panel window takes none.
// start() puts an event filter on the native window; its key presses go through key(), which moves
// the focus, presses or seeks. A second filter on the focused control adds the ring to its
// painting. The control list is built anew for each key, so it follows what the panel shows at
// that moment.
constexpr double ringWidth = 2;
constexpr double ringRadius = 7; // the panel's small rounding, as on its buttons' highlights
} // namespace

PanelKeyboard::PanelKeyboard(QWidget *panel, PlayerView *player, QObject *parent)
    : QObject(parent), panel_(panel), player_(player)
{
}

QList<QWidget *> PanelKeyboard::controls() const
{
    QList<QWidget *> all;
    if (!player_ || !panel_)
        return all;
    PlayerView &p = *player_;
    for (QWidget *tab : std::as_const(p.strip->appButtons))
        all << tab;
    all << p.strip->gridButton;
    if (p.mode() == PanelMode::stack) {
        for (MediaStackRow *row : std::as_const(p.stack->rows))
            all << row << row->play << row->next;
    } else {
        all << p.prevButton << p.playButton << p.nextButton << p.likeButton << p.bar << p.openButton;
    }
    for (QWidget *launcher : std::as_const(p.apps->buttons))
        all << launcher;
    all << p.pillButton << p.gearButton;
    QList<QWidget *> shown;
    // isVisibleTo() leaves the panel's own visibility out of account, so controls count even while
    // the panel is hidden. Controls laid out with no size are skipped, as the ring would be
    // invisible there.
    for (QWidget *w : std::as_const(all))
        if (w && w->isVisibleTo(panel_) && !w->size().isEmpty() && w->isEnabled())
            shown << w;
    return shown;
}

void PanelKeyboard::start()
{
    if (!panel_)
        return;
    started_ = true;
    // windowHandle() is null until the native window exists, and then no filter is installed, so
    // the panel needs its window before start().
    QWindow *window = panel_->windowHandle();
    if (window != window_) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        if (window_)
            window_->installEventFilter(this);
    }
    const QList<QWidget *> all = controls();
    // value(0) gives null for an empty list, which leaves nothing focused.
    focus(all.contains(player_->playButton) ? player_->playButton : all.value(0));
}

void PanelKeyboard::stop()
{
    // The window filter stays installed; this flag alone makes it let keys through again.
    started_ = false;
    focus(nullptr);
}

void PanelKeyboard::focus(QWidget *control)
{
    if (focused_ == control)
        return;
    if (focused_) {
        focused_->removeEventFilter(this);
        // Repaints the old control without the filter, which erases its ring.
        focused_->update();
    }
    focused_ = control;
    if (!control)
        return;
    control->installEventFilter(this);
    control->update();
    if (player_ && player_->stack->isAncestorOf(control))
        player_->stackScroll->ensureWidgetVisible(control, 0, 0);
    // Qt's own focus does not move, so screen readers have to be told by hand.
    QAccessibleEvent moved(control, QAccessible::Focus);
    QAccessible::updateAccessibility(&moved);
}

bool PanelKeyboard::key(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!started_)
        return false;
    const PanelKey key = panelKeyFor(qtKey, modifiers & Qt::ShiftModifier);
    const QList<QWidget *> all = controls();
    const qsizetype at = all.indexOf(focused_.data());
    // A focused control that has since been hidden or disabled is not in the list and counts as no
    // position, so it can't be pressed.
    const std::optional<int> current = at < 0 ? std::nullopt : std::optional<int>(int(at));
    const bool onBar = focused_ && focused_ == player_->bar;
    const KeyStep step = decidePanelKey(key, onBar ? ControlKind::slider : ControlKind::button);
    switch (step.kind) {
    case KeyStep::Kind::none:
        // A key the panel knows but has no use for here is still reported as answered.
        return key != PanelKey::other;
    case KeyStep::Kind::focusNext:
    case KeyStep::Kind::focusPrevious:
        if (const auto next = stepFocus(current, int(all.size()), step.kind == KeyStep::Kind::focusNext))
            focus(all[*next]);
        return true;
    case KeyStep::Kind::press:
        if (current)
            press(focused_);
        return true;
    case KeyStep::Kind::seek:
        // The bar holds a fraction, so it is turned into seconds first: 0.5 of a 200 s track with
        // a step of 5 seeks to 105.
        player_->bar->seekTo(player_->bar->fraction * player_->bar->duration() + step.seconds);
        return true;
    case KeyStep::Kind::close:
        if (onEscape)
            onEscape();
        return true;
    }
    return false;
}

void PanelKeyboard::press(QWidget *control)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->click();
        return;
    }
    // MediaStackRow has no Q_OBJECT macro, so qobject_cast would not work on it.
    if (auto *row = dynamic_cast<MediaStackRow *>(control); row && row->onOpen)
        row->onOpen();
}

bool PanelKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && started_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *press = static_cast<QKeyEvent *>(event);
            key(press->key(), press->modifiers());
            return true; // every key of a panel holding the keyboard is the panel's
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
    // The event sent again passes through this filter too; painting_ lets that second pass reach
    // the control instead of recursing without end.
    if (watched == focused_ && event->type() == QEvent::Paint && !painting_) {
        painting_ = true;
        QCoreApplication::sendEvent(watched, event); // the control first, the ring over it
        painting_ = false;
        paintRing(focused_);
        return true;
    }
    return false;
}

void PanelKeyboard::paintRing(QWidget *control)
{
    QPainter p(control);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(white(0.9), ringWidth));
    p.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(control->rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    // The ring is inset by half its pen to stay inside the control. A 22 x 22 button leaves 20 x
    // 20 and keeps radius 7; a control 10 high leaves 8 and gets radius 4.
    const double radius = std::min({ringRadius, r.width() / 2, r.height() / 2});
    p.drawRoundedRect(r, radius, radius);
}

} // namespace velmora
