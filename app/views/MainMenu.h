// The application's main menu: "Quit Velmora", the Edit items and the Window items with their
// usual shortcuts. Linux shows no global menu bar: windows that want the shortcuts add actions().
#pragma once
#include <QList>
#include <QMenuBar>

namespace velmora {

class MainMenu {
public:
    MainMenu();
    ~MainMenu();

    // The application's menu while one exists (windows add its shortcuts); null otherwise.
    static MainMenu *instance();

    QMenuBar *bar() const { return bar_; }
    // Every item with a shortcut, for windows to add.
    QList<QAction *> actions() const;
    // Runs the enabled item whose shortcut is `keys`; false when no item has it.
    bool performKeyEquivalent(const QKeySequence &keys) const;

private:
    QMenuBar *bar_;
};

} // namespace velmora
