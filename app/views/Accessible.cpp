// The factory Qt's accessibility bridge asks for the views' interfaces, and the change notices.
#include "views/Accessible.h"

#include <QAccessibleWidget>

namespace velmora {

namespace {

QAccessibleInterface *viewInterface(const QString &, QObject *object)
{
    // Only a fully built view is an AccessibleView (during its construction and destruction the
    // cast fails and Qt's own factory answers); everything else is left to Qt.
    if (auto *view = dynamic_cast<AccessibleView *>(object))
        return view->makeAccessible();
    return nullptr;
}

} // namespace

AccessibleView::AccessibleView() { accessible::install(); }

AccessiblePane::AccessiblePane(QAccessible::Role role, QWidget *parent, const QString &name)
    : QWidget(parent), role_(role)
{
    if (!name.isEmpty())
        setAccessibleName(name);
}

QAccessibleInterface *AccessiblePane::makeAccessible() { return new QAccessibleWidget(this, role_); }

namespace accessible {

void install()
{
    // Factories installed later are asked first: this one comes after Qt's own widget factory.
    QAccessible::installFactory(viewInterface);
}

void setName(QWidget *widget, const QString &name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name); // Qt announces the new name
}

void nameChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void valueChanged(QWidget *widget, double value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}

void stateChanged(QWidget *widget, QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace accessible

} // namespace velmora
