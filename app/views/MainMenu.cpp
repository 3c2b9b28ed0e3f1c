// The main menu. The Edit items go to the focused widget, the Window items to the active window.
#include "views/MainMenu.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace velmora {

namespace {
// Calls a slot such as "copy" on the focused widget when it has one (text fields do).
void sendToFocus(const char *slot)
{
    // The slot is looked up by name at run time, so a focused widget without it is left as it is
    // and the call simply fails.
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}
} // namespace

namespace {
// Not an owner: the constructor sets it and the destructor clears it.
MainMenu *current = nullptr;
} // namespace

MainMenu *MainMenu::instance() { return current; }

MainMenu::~MainMenu()
{
    // A menu built later replaces this one as current, and destroying the older one must not clear
    // the newer one's entry.
    if (current == this)
        current = nullptr;
}

MainMenu::MainMenu() : bar_(new QMenuBar)
{
    current = this;
    QMenu *app = bar_->addMenu(QString());
    app->addAction(QStringLiteral("Quit Velmora"), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp, &QApplication::quit);

    QMenu *edit = bar_->addMenu(QStringLiteral("Edit"));
    edit->addAction(QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] { sendToFocus("undo"); });
    edit->addAction(QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [] { sendToFocus("redo"); });
    edit->addSeparator();
    edit->addAction(QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendToFocus("cut"); });
    edit->addAction(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendToFocus("copy"); });
    edit->addAction(QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendToFocus("paste"); });
    edit->addAction(QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { sendToFocus("selectAll"); });

    QMenu *window = bar_->addMenu(QStringLiteral("Window"));
    // The active window is looked up when the item is triggered, not when the menu is built; with
    // none active, nothing happens.
    window->addAction(QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget *w = QApplication::activeWindow())
            w->close();
    });
    window->addAction(QStringLiteral("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget *w = QApplication::activeWindow())
            w->showMinimized();
    });
}

bool MainMenu::performKeyEquivalent(const QKeySequence &keys) const
{
    // The first enabled match in menu order wins. A disabled match is passed over and the search
    // goes on, so false can also mean that the item exists but is disabled.
    for (QAction *action : actions())
        if (action->shortcut() == keys && action->isEnabled()) {
            action->trigger();
            return true;
        }
    return false;
}

QList<QAction *> MainMenu::actions() const
{
    // Goes one level deep, through the menus directly on the bar. The separator in Edit has an
    // empty shortcut and drops out, which leaves nine items, from Quit to Minimize. The actions
    // still belong to their menus, so callers must not delete them.
    QList<QAction *> all;
    for (QAction *top : bar_->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (!a->shortcut().isEmpty())
                    all << a;
    return all;
}

} // namespace velmora
