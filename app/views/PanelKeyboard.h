// The keyboard in a panel opened by `velmora --panel`: the focus among the panel's shown controls
// in reading order, the focus ring drawn on the focused one in the panel's style, and the keys
// (core/PanelKeys decides) turned into presses and seeks. Screen readers hear each focus move.
// Never opens or closes the panel itself: Escape goes to onEscape.
#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/PanelKeys.h"

class QWindow;

namespace velmora {

class PlayerView;

class PanelKeyboard : public QObject {
public:
    // `panel` is the window whose keys are read (every key of it while started); `player` holds
    // the controls.
    PanelKeyboard(QWidget *panel, PlayerView *player, QObject *parent = nullptr);

    // The panel takes the keyboard: the focus starts on play/pause, else on the first control.
    void start();
    // The keyboard is handed back: no ring, no keys read.
    void stop();
    bool started() const { return started_; }

    std::function<void()> onEscape;

    // The controls Tab reaches now, in reading order: the player tabs, the grid, then previous,
    // play/pause, next, like, the seek bar and the message's button (or the stack's rows, each
    // with its play/pause and next), the launchers, the pill switch and the gear.
    QList<QWidget *> controls() const;
    QWidget *focused() const { return focused_; }

    // One key, as the panel's window received it; false for a key the panel does not answer.
    bool key(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focus(QWidget *control);
    void press(QWidget *control);
    void paintRing(QWidget *control);

    QPointer<QWidget> panel_;
    QPointer<PlayerView> player_;
    QPointer<QWindow> window_; // whose key events are read while started
    QPointer<QWidget> focused_;
    bool started_ = false;
    bool painting_ = false; // the focused control's own paint event, sent again under the ring
};

} // namespace velmora
