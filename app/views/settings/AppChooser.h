// "Choose an app": a list of the installed applications with their names and icons, several
// chosen at once. Opens modal to its parent window without blocking; reports the chosen entries'
// paths through onChosen (nothing on Cancel).
#pragma once
#include <QDialog>
#include <QListWidget>
#include <functional>

#include "platform/DesktopEntry.h"

namespace velmora {

class AppChooser : public QDialog {
public:
    explicit AppChooser(QWidget *parent);

    std::function<void(const QStringList &paths)> onChosen;
    // Fills the list (the installed applications arrive later from a worker queue).
    void setApplications(const QList<DesktopEntry::Installed> &apps);
    QListWidget *list() const { return list_; }

private:
    QListWidget *list_;
};

} // namespace velmora
