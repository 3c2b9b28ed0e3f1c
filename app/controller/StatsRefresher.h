// The controller's statistics refresh: samples on the "velmora.stats" queue, at most one sample
// in flight, and hands the result to the main thread while the right side still shows "stats".
#pragma once
#include <QObject>
#include <memory>

#include "base/SerialQueue.h"
#include "core/SystemSnapshot.h"
#include "platform/SystemStats.h"

namespace velmora {

class Settings;

class StatsRefresher : public QObject {
    Q_OBJECT
public:
    explicit StatsRefresher(const Settings &settings, std::shared_ptr<SystemStats> stats = std::make_shared<SystemStats>(),
                            SerialQueue &queue = SerialQueue::shared("velmora.stats"));

    // Takes the processor baseline on the queue, so the first shown sample has a reference.
    void takeBaseline();
    // Starts a sample unless the right side is not "stats" or one is still being taken.
    void refreshStats();
    bool isBusy() const { return statsBusy_; }

signals:
    // Each snapshot, on the main thread, while the right side shows "stats".
    void snapshotTaken(const SystemSnapshot &snapshot);

private:
    bool showsStats() const;

    const Settings &settings_;
    std::shared_ptr<SystemStats> stats_;
    SerialQueue &queue_;
    bool statsBusy_ = false; // main thread only
};

} // namespace velmora
