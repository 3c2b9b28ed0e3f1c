// Velmora's own connection to a Wayland compositor, beside Qt's: the globals the layer surfaces
// need, the outputs, the seat's pointer routed to the surface under it, and its keyboard to the
// surface that has the keyboard focus. Driven by the Qt event
// loop; it never waits for the compositor.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/WheelDelta.h"
#include "platform/wayland/Owned.h"

class QSocketNotifier;

namespace velmora::wayland {

class LayerSurface;

struct WaylandOutput {
    uint32_t global = 0; // the registry name, which identifies the output while it exists
    QString name;        // the connector, e.g. "HEADLESS-1"
    QRect logical;       // position and size in logical pixels, top-left origin
    int scale = 1;
    bool operator==(const WaylandOutput &) const = default;
};

class WaylandClient : public QObject {
    Q_OBJECT
public:
    explicit WaylandClient(QObject *parent = nullptr);
    ~WaylandClient() override; // tells the surfaces still alive that their connection is gone

    // Connects to `display` (a WAYLAND_DISPLAY name or an absolute socket path) and asks for the
    // globals; false when no compositor is there. ready() follows once the globals are bound and
    // every output has described itself; lost() when the connection ends or breaks.
    bool open(const QByteArray &display);
    bool isReady() const { return ready_; }
    bool isLost() const { return lost_; }
    bool hasLayerShell() const { return layerShell_ != nullptr; }

    // The outputs that have described themselves, in the order the compositor announced them.
    QList<WaylandOutput> outputs() const;
    std::optional<WaylandOutput> output(uint32_t global) const;

    // ready() and outputsChanged() come while events are dispatched: a slot of theirs must not
    // delete the client (deleteLater() does). lost() comes on its own turn of the event loop.
signals:
    void ready();
    void lost();
    void outputsChanged();

private:
    // For LayerSurface: the bound globals, sending what was requested, and the pointer's routing.
    friend class LayerSurface;
    wl_compositor *compositor() const { return compositor_.get(); }
    wl_shm *shm() const { return shm_.get(); }
    zwlr_layer_shell_v1 *layerShell() const { return layerShell_.get(); }
    wl_output *outputProxy(uint32_t global) const;
    void flush();
    void attach(wl_surface *surface, LayerSurface *owner);
    // The surface goes; with the pointer over it, its owner hears pointerLeft() first.
    void detach(wl_surface *surface);

    struct Output;
    friend struct RegistryEvents;
    friend struct OutputEvents;
    friend struct PointerEvents;
    friend struct KeyboardEvents;

    void sync();
    void synced();
    void readEvents();
    void fail(const QString &why);
    void bindOutput(uint32_t global, uint32_t version);
    void askLogicalGeometry(Output &output);
    void outputDone(Output &output);
    void removeGlobal(uint32_t global);
    void bindSeat(uint32_t global, uint32_t version);
    void setPointer(bool present);
    void showArrow(uint32_t serial);
    LayerSurface *focused() const;
    // WaylandClientKeyboard.cpp.
    void setKeyboard(bool present);
    LayerSurface *keyboardFocused() const;

    // The objects go in the reverse order of these members: the pointer and the arrow first, then
    // the outputs, the seat and the globals, the connection last (flushed as it closes).
    Owned<wl_display> display_;
    Owned<wl_registry> registry_;
    Owned<wl_callback> sync_; // the round trip asked while starting
    Owned<wl_compositor> compositor_;
    Owned<wl_shm> shm_;
    Owned<zwlr_layer_shell_v1> layerShell_;
    Owned<zxdg_output_manager_v1> xdgOutputs_;
    Owned<wl_seat> seat_;
    uint32_t seatGlobal_ = 0;
    std::vector<std::unique_ptr<Output>> outputs_;

    // The arrow shown while the pointer is over a surface of ours.
    Owned<wl_cursor_theme> cursorTheme_;
    Owned<wl_surface> cursorSurface_;
    int cursorHotspotX_ = 0;
    int cursorHotspotY_ = 0;
    Owned<wl_pointer> pointer_; // the seat's, while it has one
    Owned<wl_keyboard> keyboard_; // the same
    struct Keymap;
    std::shared_ptr<Keymap> keymap_; // the keyboard's keymap and state, once the compositor sent them

    QHash<wl_surface *, LayerSurface *> surfaces_;
    wl_surface *pointerFocus_ = nullptr;
    wl_surface *keyboardFocus_ = nullptr;
    uint32_t seatVersion_ = 0;
    AxisFrame scroll_; // the pointer frame's axis events so far

    QSocketNotifier *readable_ = nullptr;
    QSocketNotifier *writable_ = nullptr; // on while requests wait for room in the socket
    int syncs_ = 0; // answered round trips while starting
    bool ready_ = false;
    bool lost_ = false;
};

} // namespace velmora::wayland
