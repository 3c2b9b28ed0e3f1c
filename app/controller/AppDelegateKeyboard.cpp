// AppDelegate: the keyboard-opened state, its one writer. `velmora --panel` opens the panel for
// the keyboard (core/PanelVerb decides what each verb does); the display backend gives the panel
// the keyboard focus and takes it back; the panel's keys (views/PanelKeyboard) move the focus and
// press, and Escape closes through `collapse`, like the verb, a click outside or the focus
// leaving for another window.
#include "controller/AppDelegate.h"

#include "base/Log.h"
#include "platform/DisplayBackend.h"
#include "views/NotchPanel.h"
#include "views/PanelKeyboard.h"

namespace velmora {

void AppDelegate::panelVerb(PanelVerb verb)
{
    switch (decidePanelVerb(verb, isExpanded_, keyboardOpened_)) {
    case PanelStep::none:
        return;
    case PanelStep::close:
        collapse();
        return;
    case PanelStep::openForKeyboard:
        expand(); // nothing when the pointer opened it already
        if (!isExpanded_)
            return; // no panel to open
        hover_.panelExpanded(); // the pointer has yet to come into it
        setKeyboardOpened(true);
        updateHoverInterest();
        armHoverDeadline();
        return;
    }
}

void AppDelegate::setKeyboardOpened(bool opened)
{
    if (keyboardOpened_ == opened || !panel_)
        return;
    keyboardOpened_ = opened;
    if (!keys_) {
        keys_ = new PanelKeyboard(panel_, player_, this);
        keys_->onEscape = [self = QPointer(this)] {
            if (self)
                self->collapse();
        };
    }
    if (!opened) {
        keys_->stop();
        display_.releaseKeyboard(panel_);
        return;
    }
    logLine(QStringLiteral("Notch: opened for the keyboard"));
    keys_->start();
    display_.takeKeyboard(panel_, [self = QPointer(this)] {
        if (self && self->keyboardOpened_) {
            logLine(QStringLiteral("Notch: the keyboard went to another window -> closing"));
            self->collapse();
        }
    });
}

} // namespace velmora
