// AppDelegate: what the diagnostics need of the panel: the one-line state (the log's repair lines,
// the state dump) and a forced stuck state for the self-repair's tests.
#include "controller/AppDelegate.h"

#include "base/Log.h"
#include "core/StateDescription.h"
#include "platform/DisplayBackend.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/ProgressBar.h"

namespace velmora {

QString AppDelegate::stateLine() const
{
    return QStringLiteral("expanded=%1 pinned=%2 dragging=%3 panelVisible=%4 panelOnScreen=%5 panelFrame=%6 "
                          "full=%7 zone=%8 mouse=%9 mode=%10 pill=%11 keyboard=%12")
        .arg(int(isExpanded_))
        .arg(int(pinned_))
        .arg(int(isDragging()))
        .arg(int(panel_ && panel_->isVisible()))
        .arg(int(display_.isOnScreen(panel_)))
        .arg(panel_ ? velmora::describe(panel_->frame()) : velmora::describe(Rect{}), velmora::describe(geometry_.fullFrame),
             velmora::describe(geometry_.behindNotchRect), velmora::describe(pointerLocation()),
             stackRows_ ? QStringLiteral("stack") : QStringLiteral("player"))
        .arg(int(pillStays()))
        .arg(int(keyboardOpened_));
}

void AppDelegate::forceStuck(const QString &kind)
{
    // Open in name only, with the window gone: the self-repair must bring it back.
    setExpanded(true);
    if (kind == QLatin1String("drag"))
        player_->bar->setDragging(true);
    else
        setPinned(true);
    panel_->hide();
    logLine(QStringLiteral("TEST: forced stuck state (%1): %2").arg(kind, stateLine()));
    updateHoverInterest();
}

} // namespace velmora
