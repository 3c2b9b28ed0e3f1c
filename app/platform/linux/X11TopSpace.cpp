// The top space on X11: windows that bypass the window manager (so nothing constrains them off
// the top bar, and they show on every desktop), flagged stay-on-top, and raised again on every
// add, since a bare X server keeps nothing on top by itself. X has no window levels: after a
// window is raised, every shown top-space window of a higher level is raised again, lowest first,
// so the order of the levels holds.
#include "platform/TopSpace.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace velmora::TopSpace {

namespace {
struct Member {
    QPointer<QWidget> window;
    int level;
};

std::vector<Member> &members()
{
    static std::vector<Member> all; // main thread only
    return all;
}

bool shown(const QWidget *window)
{
    return window && window->testAttribute(Qt::WA_WState_Created) && window->isVisible();
}
} // namespace

void prepare(QWidget *window, int level)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                           Qt::NoDropShadowWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    auto &all = members();
    std::erase_if(all, [](const Member &m) { return !m.window; });
    all.push_back({window, level});
    std::stable_sort(all.begin(), all.end(), [](const Member &a, const Member &b) { return a.level < b.level; });
}

void add(QWidget *window)
{
    if (!shown(window))
        return;
    window->raise();
    const auto self = std::find_if(members().begin(), members().end(), [window](const Member &m) { return m.window == window; });
    if (self == members().end())
        return;
    for (const Member &m : members())
        if (m.level > self->level && shown(m.window))
            m.window->raise();
}

} // namespace velmora::TopSpace
