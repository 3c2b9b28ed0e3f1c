// The few shapes in which the painted views are read by screen readers: a text (a label, the
// scrolling title, the pill as one object), a value (the seek bar, a statistics bar) and an
// object that can be pressed (a player tab, a row of the media stack). Each reads its view through
// the functions it is given and acts only through them.
#pragma once
#include <QAccessibleWidget>
#include <functional>

namespace velmora {

// Text shown by a view that paints it. Its name is the accessible name when one is set, else the
// whole text (however the view elides or scrolls it).
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    TextAccessible(QWidget *widget, std::function<QString()> text, QAccessible::Role role = QAccessible::StaticText);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    std::function<QString()> text_;
};

// A text read as one object: the parts painted inside it are not listed.
class LeafTextAccessible : public TextAccessible {
public:
    using TextAccessible::TextAccessible;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// A value between a minimum and a maximum; settable when given a setter, else read-only.
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    struct Range {
        double value = 0, minimum = 0, maximum = 0, step = 1;
    };
    ValueAccessible(QWidget *widget, QAccessible::Role role, std::function<Range()> range,
                    std::function<void(double)> set = {}, std::function<QString()> valueText = {});

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override { return range_().value; }
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override { return range_().maximum; }
    QVariant minimumValue() const override { return range_().minimum; }
    QVariant minimumStepSize() const override { return range_().step; }

private:
    std::function<Range()> range_;
    std::function<void(double)> set_;
    std::function<QString()> valueText_;
};

// An object with one action, "Press"; `addState` may add states (a tab's selected).
class PressAccessible : public QAccessibleWidget {
public:
    PressAccessible(QWidget *widget, QAccessible::Role role, std::function<void()> press,
                    std::function<void(QAccessible::State &)> addState = {});

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    std::function<void()> press_;
    std::function<void(QAccessible::State &)> addState_;
};

} // namespace velmora
