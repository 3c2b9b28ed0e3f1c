// Launcher buttons: built from the paths, filled in when their entries have been read.
#include "views/AppsView.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <cmath>

#include "base/Weak.h"
#include "core/DesktopEntryText.h"
#include "views/Style.h"
#include "views/ToolTipText.h"
#include "views/Unflipped.h"

namespace velmora {

AppsView::AppsView(QWidget *parent)
    : QWidget(parent), empty(new TextLabel(this))
{
    empty->setText(QStringLiteral("No apps yet.\nGear → Add app…"));
    empty->setFont(uiFont(11, QFont::Medium));
    empty->setColor(white(0.55));
    empty->setAlignment(Qt::AlignHCenter);
    empty->setMaxLines(2);
    setAccessibleName(QStringLiteral("Applications"));
}

QAccessibleInterface *AppsView::makeAccessible() { return new QAccessibleWidget(this, QAccessible::Grouping); }

// Buttons are thrown away and made anew, so buttons[i] matches paths[i] for the first six.
// launch() relies on that pairing, so call this after every change to paths.
void AppsView::rebuild()
{
    for (SymbolButton *old : std::as_const(buttons)) {
        // deleteLater() leaves the button alive until the event loop runs, so without hiding it
        // the old one would still show among the new.
        old->hide();
        old->deleteLater();
    }
    buttons.clear();
    const qsizetype count = std::min<qsizetype>(paths.size(), maxButtons);
    for (qsizetype i = 0; i < count; ++i) {
        const QString path = paths[i];
        auto *button = new SymbolButton(this);
        button->setSymbol(QStringLiteral("app"), 24, SymbolWeight::regular); // until the icon is read
        button->setTint(grey(0.85));
        button->setToolTip(plainToolTip(desktopEntryFallbackName(path)));
        button->setAccessibleName(desktopEntryFallbackName(path));
        // The button is captured rather than its index; launch() looks up its place at the click.
        button->onClick = [this, button] { launch(button); };
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        buttons.append(button);
        if (loadApp)
            loadApp(path, weakly(button, [button](const DesktopEntry::Info &info) {
                // An empty name keeps the fallback name set above, and a null icon keeps the
                // symbol.
                if (!info.name.isEmpty()) {
                    button->setToolTip(plainToolTip(info.name));
                    button->setAccessibleName(info.name);
                }
                if (!info.icon.isNull())
                    button->setImage(info.icon);
            }));
    }
    empty->setHidden(!buttons.isEmpty());
    relayout();
}

void AppsView::launch(QAbstractButton *button)
{
    const qsizetype index = buttons.indexOf(static_cast<SymbolButton *>(button));
    // A button dropped by a later rebuild() gives -1 here.
    if (index < 0 || index >= paths.size())
        return;
    if (launchApp)
        launchApp(paths[index]);
}

void AppsView::relayout()
{
    const double W = width(), H = height();
    const qsizetype n = buttons.size();
    if (n > 0) {
        const double r = std::max(std::ceil(double(n) / 3), 1.0);
        // Lower edge of the first row, with y counted upwards: five buttons make two rows, 72
        // high, so at H = 100 top is 54 and the second row sits at 14.
        const double top = (r * 32 + (r - 1) * 8 + H) / 2 - 32;
        for (qsizetype i = 0; i < n; ++i) {
            // Three columns take 3 * 32 + 2 * 8 = 112. A short row keeps these columns instead of
            // being centred.
            const double x = (W - 112) / 2 + double(i % 3) * 40;
            const double y = top - double(i / 3) * 40;
            buttons[i]->setGeometry(placeUnflipped({x, y, 32, 32}, H));
        }
    }
    empty->setGeometry(placeUnflipped({0, (H - 34) / 2, W, 34}, H));
}

void AppsView::resizeEvent(QResizeEvent *)
{
    relayout();
}

} // namespace velmora
