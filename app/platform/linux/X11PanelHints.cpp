// Sets _NET_WM_WINDOW_TYPE_DOCK, _NET_WM_DESKTOP 0xFFFFFFFF and the sticky, above, skip-taskbar
// and skip-pager states on the native window as soon as it exists and before it is first mapped,
// which is when a window manager reads them. Qt keeps states set there when it shows the window.
#include "platform/linux/X11PanelHints.h"

#include <QEvent>
#include <QWidget>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace velmora::x11 {

namespace {
void setAtoms(xcb_connection_t *c, xcb_window_t window, const char *property, std::initializer_list<const char *> names)
{
    std::vector<xcb_atom_t> atoms;
    for (const char *name : names)
        atoms.push_back(atom(name));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
}

void setPanelHints(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    if (!c || window == XCB_NONE)
        return;
    // A dock: undecorated, kept above ordinary windows, never constrained off the top bar.
    setAtoms(c, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    setAtoms(c, window, "_NET_WM_STATE",
             {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(c);
}

// Waits for the window's native window and hints it once.
class HintsOnCreate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange) {
            if (const WId id = static_cast<QWidget *>(watched)->internalWinId())
                setPanelHints(xcb_window_t(id));
        }
        return false;
    }
};
} // namespace

bool windowManagerRunning()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    auto *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, rootWindow(), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = reply && xcb_get_property_value_length(reply) == 4 &&
                         *static_cast<xcb_window_t *>(xcb_get_property_value(reply)) != XCB_NONE;
    std::free(reply);
    return running;
}

Qt::WindowFlags joinWindowManager(QWidget *window)
{
    // Interim: every window manager and compositor leaves override-redirect windows alone.
    (void)window;
    return Qt::X11BypassWindowManagerHint;
}

} // namespace velmora::x11
