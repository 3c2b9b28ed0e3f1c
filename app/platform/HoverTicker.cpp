// The polling hover ticker: a main-thread timer that reads the pointer on every tick, and only
// beats once a second while no sample is needed.
#include "platform/HoverTicker.h"

#include <QTimer>

namespace velmora {

namespace {
class PollingTicker : public HoverTicker {
public:
    PollingTicker(int intervalMs, const Clock &clock, Read read, Tick tick, std::shared_ptr<Heartbeat> heartbeat)
        : interval_(intervalMs)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this, &clock, read = std::move(read), tick = std::move(tick), heartbeat = std::move(heartbeat)] {
            lastBeat_ = clock.now();
            if (heartbeat)
                *heartbeat = lastBeat_;
            const Pointer::Sample sample = read();
            if (interest_.wants(sample.position, interest_.need == SampleNeed::none))
                tick(sample);
        });
        timer_.start();
    }
    void setInterest(SampleNeed need, const QRectF &region) override
    {
        interest_ = {need, region};
        // While no sample is needed only the heartbeat runs.
        const int interval = need == SampleNeed::none ? heartbeatMs : interval_;
        if (timer_.interval() != interval)
            timer_.setInterval(interval);
    }
    double lastBeat() const override { return lastBeat_; }

private:
    int interval_;
    QTimer timer_;
    Interest interest_;
    double lastBeat_ = 0;
};
} // namespace

std::unique_ptr<HoverTicker> HoverTicker::polling(int intervalMs, const Clock &clock, Read read, Tick tick,
                                                std::shared_ptr<Heartbeat> heartbeat)
{
    return std::make_unique<PollingTicker>(intervalMs, clock, std::move(read), std::move(tick), std::move(heartbeat));
}

} // namespace velmora
