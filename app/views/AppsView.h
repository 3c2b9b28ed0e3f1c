// The launcher of the right column: up to six application icons in rows of three, or a hint
// when none were picked. A click starts the application; nothing else is decided here. Screen
// readers read it as the group "Applications", each button named by its application.
#pragma once
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/DesktopEntry.h"
#include "views/Accessible.h"
#include "views/SymbolButton.h"
#include "views/TextLabel.h"

namespace velmora {

class AppsView : public QWidget, public AccessibleView {
public:
    static constexpr int maxButtons = 6;

    explicit AppsView(QWidget *parent = nullptr);
    QAccessibleInterface *makeAccessible() override;

    QStringList paths;         // application entries, in the user's order
    QList<SymbolButton *> buttons;
    TextLabel *const empty;    // "No apps yet.\nGear → Add app…"

    // Where names and icons come from and how an application starts (replaced by tests).
    std::function<void(const QString &, std::function<void(const DesktopEntry::Info &)>)> loadApp = DesktopEntry::load;
    std::function<void(const QString &)> launchApp = DesktopEntry::launch;

    // One button per path (the first six), the hint only without any.
    void rebuild();
    // Starts the application of the pressed button, when its index still names a path.
    void launch(QAbstractButton *button);
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace velmora
