// The tray icon and its menu.
#include "views/StatusItem.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace velmora {

namespace {
// A music note: the Material Icons glyph "music_note" (U+E405).
QIcon noteIcon()
{
    QPixmap pixmap(64, 64);
    // A new pixmap's contents are undefined, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(56);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(0xE405)));
    return QIcon(pixmap);
}

// Calling an empty std::function throws, so an unset callback is skipped. The menu's lambdas reach
// the member when triggered, which lets callbacks be assigned after construction.
template <class Callback>
void call(const Callback &callback)
{
    if (callback)
        callback();
}
} // namespace

StatusItem::StatusItem() : menu_(new QMenu), icon_(new QSystemTrayIcon(this))
{
    pin_ = menu_->addAction(QStringLiteral("Keep player open"), this, [this] { call(onTogglePin); });
    // Qt flips the check mark itself before the callback runs; the callback gets no state and can
    // read it from pinItem().
    pin_->setCheckable(true);
    pill_ = menu_->addAction(QStringLiteral("Show song around the notch"), this, [this] { call(onTogglePill); });
    pill_->setCheckable(true);
    menu_->addAction(QStringLiteral("Open Spotify"), this, [this] { call(onOpenSpotify); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this, [this] { call(onOpenSettings); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Quit Velmora"), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp, &QApplication::quit);

    icon_->setIcon(noteIcon());
    icon_->setToolTip(QStringLiteral("Velmora"));
    icon_->setContextMenu(menu_);
    icon_->show();
}

StatusItem::~StatusItem()
{
    icon_->hide();
    // The menu has no parent and the tray icon does not own it, so it is deleted here. The icon is
    // a child of this object and goes afterwards.
    delete menu_;
}

} // namespace velmora
