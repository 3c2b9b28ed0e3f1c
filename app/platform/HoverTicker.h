// The hover timer's clock and eyes: samples the pointer every 30 ms and hands the sample to the
// main thread, but only while a hover decision can change (the pointer is in the region of
// interest, or the owner asks for every tick). While the owner needs no samples (the windows'
// own pointer events tell) it samples only for its once-a-second heartbeat, which still reaches
// the owner. Reads the pointer only; decides nothing about hover. Each display backend starts its
// own (DisplayBackend::startHoverTicker); a main-thread timer over any pointer reading is here.
#pragma once
#include <QRectF>
#include <atomic>
#include <functional>
#include <memory>

#include "base/Clock.h"
#include "core/HoverMachine.h"
#include "platform/Pointer.h"

namespace velmora {

class HoverTicker {
public:
    using Tick = std::function<void(const Pointer::Sample &)>;

    // When a ticker last beat, readable from any thread; shared with whoever watches the tickers
    // (the watchdog's thread), so it outlives each one.
    using Heartbeat = std::atomic<double>;
    using Read = std::function<Pointer::Sample()>;

    // Ticks every `intervalMs` on a main-thread timer, each tick one reading by `read`; `clock`
    // stamps lastBeat(), and `heartbeat` too when given. For displays whose pointer is known
    // without asking a server.
    static std::unique_ptr<HoverTicker> polling(int intervalMs, const Clock &clock, Read read, Tick tick,
                                                std::shared_ptr<Heartbeat> heartbeat = {});
    virtual ~HoverTicker() = default;

    static constexpr int heartbeatMs = 1000;

    // Which samples the owner asked for.
    struct Interest {
        SampleNeed need = SampleNeed::every;
        QRectF region;

        // Whether a sample reaches the owner; the heartbeat's always does while no sample is needed.
        bool wants(const QPointF &p, bool heartbeat) const
        {
            return need == SampleNeed::every || (need == SampleNeed::none && heartbeat) ||
                   (need == SampleNeed::inZone && region.contains(p));
        }
    };

    // Which samples reach the main thread: every 30 ms one (every), those inside `region` (Qt
    // global coordinates; inZone), or the heartbeat's alone (none). Safe from the main thread at
    // any time.
    virtual void setInterest(SampleNeed need, const QRectF &region = {}) = 0;

    // When the ticker last sampled, whether or not it woke the owner: its heartbeat.
    virtual double lastBeat() const = 0;
};

} // namespace velmora
