// How the painted views reach screen readers through Qt's accessibility bridge (AT-SPI on Linux):
// a view that paints itself says how it is read (AccessibleView), plain containers get a role
// instead of the unnamed "client" filler (AccessiblePane), and changes of a name, a value or a
// state are announced. Describes views; never changes what they show.
#pragma once
#include <QAccessible>
#include <QString>
#include <QWidget>

namespace velmora {

// A view that answers screen readers through an interface of its own. The factory asks it once,
// after construction; Qt owns and caches what it returns.
class AccessibleView {
public:
    AccessibleView();
    virtual ~AccessibleView() = default;
    virtual QAccessibleInterface *makeAccessible() = 0;
};

// A plain container with a role (and, where it helps, a name) for screen readers.
class AccessiblePane : public QWidget, public AccessibleView {
public:
    explicit AccessiblePane(QAccessible::Role role, QWidget *parent = nullptr, const QString &name = QString());
    QAccessibleInterface *makeAccessible() override;

private:
    QAccessible::Role role_;
};

namespace accessible {

// Registers the factory that asks AccessibleViews for their interfaces (once; idempotent).
void install();
// Sets the accessible name only when it differs, so a screen reader hears a change once.
void setName(QWidget *widget, const QString &name);
// Announces that the widget's name (the text it shows), its value or a state changed.
void nameChanged(QWidget *widget);
void valueChanged(QWidget *widget, double value);
void stateChanged(QWidget *widget, QAccessible::State changed);

} // namespace accessible

} // namespace velmora
