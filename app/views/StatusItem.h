// The status item: a tray icon with the app's menu. On a desktop without a tray it is simply not
// seen. Reports the user's choices through callbacks; decides nothing.
#pragma once
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

namespace velmora {

class StatusItem : public QObject {
    Q_OBJECT
public:
    StatusItem();
    ~StatusItem() override;

    std::function<void()> onTogglePin;
    std::function<void()> onTogglePill;
    std::function<void()> onOpenSpotify;
    std::function<void()> onOpenSettings;

    QAction *pinItem() const { return pin_; }   // "Keep player open"
    QAction *pillItem() const { return pill_; } // "Show song around the notch"
    QMenu *menu() const { return menu_; }

private:
    QMenu *menu_;
    QSystemTrayIcon *icon_;
    QAction *pin_;
    QAction *pill_;
};

} // namespace velmora
