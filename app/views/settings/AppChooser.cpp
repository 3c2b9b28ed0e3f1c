// The chooser's list and buttons. Double-click chooses the clicked application at once.
#include "views/settings/AppChooser.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// The list starts without a parent; adding it to the layout below makes the dialog its owner.
AppChooser::AppChooser(QWidget *parent) : QDialog(parent), list_(new QListWidget)
{
    setWindowTitle(QStringLiteral("Choose an app"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so callers must not keep its pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(380, 460);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(24, 24));
    list_->addItem(QStringLiteral("Looking for applications…"));
    // Without flags the placeholder cannot be selected, so accepting early reports no paths.
    list_->item(0)->setFlags(Qt::NoItemFlags);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Add"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The Add button and a double-click both end in accept(), so this one handler serves them.
    connect(this, &QDialog::accepted, this, [this] {
        QStringList paths;
        for (int i = 0; i < list_->count(); ++i) // in list order, whatever order they were picked in
            if (list_->item(i)->isSelected())
                paths << list_->item(i)->data(Qt::UserRole).toString();
        // Calling an empty std::function would throw. With nothing selected the dialog closes
        // without a report.
        if (onChosen && !paths.isEmpty())
            onChosen(paths);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void AppChooser::setApplications(const QList<DesktopEntry::Installed> &apps)
{
    // Removes the placeholder or an earlier list, along with its selection.
    list_->clear();
    for (const auto &app : apps) {
        // Passing list_ appends the item and gives the list ownership.
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(app.info.icon)), app.info.name, list_);
        // The accepted handler reads this path back, so two applications with the same name stay
        // distinct.
        item->setData(Qt::UserRole, app.path);
        item->setToolTip(app.path);
    }
    if (apps.isEmpty()) {
        list_->addItem(QStringLiteral("No applications found."));
        list_->item(0)->setFlags(Qt::NoItemFlags);
    }
}

} // namespace velmora
