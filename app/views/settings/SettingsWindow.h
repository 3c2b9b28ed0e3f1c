// The settings window's page: one scrolling column of dark cards holding every control, built
// once. It only lays the controls out; SettingsWindowController reads and stores the values and
// reacts to the controls' signals.
#pragma once
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "views/TextLabel.h"
#include "views/settings/SettingsSwitch.h"

namespace velmora {

class SettingsWindow : public QWidget {
public:
    // `shortcuts`: the main menu's items, so that their keys (close, minimise, the edit keys)
    // work while this window is active. `browserTabs`: whether the browser-tab switches and
    // their note are shown (only where tabs can be read).
    explicit SettingsWindow(const QList<QAction *> &shortcuts = {}, bool browserTabs = false);

    // Rebuilds the apps list: one row per entry path (icon, name, "Remove"), or the hint row.
    std::function<void(int index)> onRemoveApp;
    void setAppRows(const QStringList &paths);
    // The rows' Remove buttons, in order (for tests and the keyboard).
    QList<QPushButton *> removeButtons() const;

    void scrollToTop();
    // Scrolls so that the bottom of `widget` plus `margin` is in view.
    void scrollToShowBottom(QWidget *widget, int margin);
    QScrollArea *scroll() const { return scroll_; }

    // Launch.
    SettingsSwitch *loginSwitch, *dockSwitch, *menuBarSwitch;
    // Notch.
    SettingsSwitch *pillSwitch, *glassSwitch, *strictSwitch;
    QComboBox *rightSidePopup;
    QComboBox *fullScreenPopup; // "Hide", "Show"
    QSlider *hoverSlider, *closeSlider;
    QLabel *hoverValue, *closeValue;
    // Apps.
    QWidget *appsCard;
    QVBoxLayout *appsStack;
    QPushButton *sideToggle, *addAppButton;
    // Music sources.
    SettingsSwitch *chromeSwitch, *safariSwitch, *systemSwitch, *keysSwitch;
    QLabel *keysNote;
    QPushButton *keysAllow;
    // Spotify.
    QWidget *spotifyCard;
    QLabel *clientSubtitle;
    QLineEdit *clientField;
    QPushButton *pasteButton, *connectButton;
    TextLabel *spotifyStatus;
    QLabel *spotifySteps;
    QLabel *browserNote;
    QLabel *note;

private:
    QScrollArea *scroll_;
    QWidget *chromeRow_, *safariRow_;
};

} // namespace velmora
