// Text, value and press interfaces over the functions their views hand in.
#include "views/AccessibleInterfaces.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velmora {

// Each class adapts a painted widget to Qt's accessibility calls by invoking the functions it was
// given on every query, so answers follow the view's current state and nothing is cached here.
// Requests that a class does not handle itself go on to QAccessibleWidget. Changes from a screen
// reader reach the view only through the setter or the press function. Since those functions run
// later, whatever they capture must live as long as the interface.
TextAccessible::TextAccessible(QWidget *widget, std::function<QString()> text, QAccessible::Role role)
    : QAccessibleWidget(widget, role), text_(std::move(text))
{
}

QString TextAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? text_() : name;
    }
    return QAccessibleWidget::text(kind);
}

QAccessible::State TextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

void *TextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Qt casts the returned void pointer straight back to the text interface. With two base
    // classes that part lies at its own address, so the static_cast must come before the
    // conversion to void.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

QString TextAccessible::text(int startOffset, int endOffset) const
{
    const QString all = text_();
    // A negative end means the end of the text, and a larger one is cut to its length. For a text
    // of 7 characters, 2 and -1 give characters 2 to 6.
    const qsizetype end = endOffset < 0 ? all.size() : std::min<qsizetype>(endOffset, all.size());
    // Limiting the start to the end keeps the length from going negative: 9 and 20 on those 7
    // characters both become 7, giving an empty string.
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, end);
    return all.mid(start, end - start);
}

int TextAccessible::characterCount() const { return int(text_().size()); }

QString TextAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0; // one run without attributes
    *endOffset = characterCount();
    return QString();
}

ValueAccessible::ValueAccessible(QWidget *widget, QAccessible::Role role, std::function<Range()> range,
                                 std::function<void(double)> set, std::function<QString()> valueText)
    : QAccessibleWidget(widget, role), range_(std::move(range)), set_(std::move(set)), valueText_(std::move(valueText))
{
}

QString ValueAccessible::text(QAccessible::Text kind) const
{
    // Without a text function, Qt's own answer for the value is used.
    if (kind == QAccessible::Value && valueText_)
        return valueText_();
    return QAccessibleWidget::text(kind);
}

QAccessible::State ValueAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Must agree with setCurrentValue, which ignores requests when there is no setter.
    state.readOnly = !set_;
    return state;
}

void *ValueAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ValueAccessible::setCurrentValue(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!set_ || !ok || !std::isfinite(v))
        return;
    const Range r = range_();
    // std::clamp is undefined when the upper bound is below the lower, so the upper one is raised
    // first. With 0 to 240, a request for 300 sets 240; with 0 to -1, any request sets 0.
    set_(std::clamp(v, r.minimum, std::max(r.minimum, r.maximum)));
}

PressAccessible::PressAccessible(QWidget *widget, QAccessible::Role role, std::function<void()> press,
                                 std::function<void(QAccessible::State &)> addState)
    : QAccessibleWidget(widget, role), press_(std::move(press)), addState_(std::move(addState))
{
}

QAccessible::State PressAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Runs after Qt's flags are filled in, so the function can add to them or override them.
    if (addState_)
        addState_(state);
    return state;
}

QStringList PressAccessible::actionNames() const { return {pressAction()}; }

void PressAccessible::doAction(const QString &action)
{
    // A disabled widget ignores the press, since calling the function directly bypasses the input
    // handling that would otherwise block it.
    if (action == pressAction() && press_ && widget()->isEnabled())
        press_();
}

} // namespace velmora
