// One worker thread per queue; tasks run in order, one at a time.
#include "base/SerialQueue.h"

#include <map>
#include <memory>
#include <vector>

#include <QThread>

namespace velmora {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label))
{
    worker_ = QThread::create([this] { loop(); });
    worker_->setObjectName(QString::fromStdString(label_));
    worker_->start();
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the worker cannot test the flag, miss the notify and then sleep
        // for good.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_->wait();
    delete worker_;
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    // A running task has already left tasks_, so empty alone is not idle: with one task queued,
    // the size is 0 while it runs.
    idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void SerialQueue::loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // stopping_ alone does not end the loop: with three tasks left, three more passes run
            // first.
            if (tasks_.empty())
                return; // stopping and drained
            task = std::move(tasks_.front());
            tasks_.pop_front();
            running_ = true;
        }
        // Runs unlocked, so a task may call async on its own queue; waitUntilIdle from inside it
        // would never return, as running_ stays true.
        task();
        {
            std::lock_guard lock(mutex_);
            running_ = false;
            if (tasks_.empty())
                idle_.notify_all();
        }
    }
}

namespace {
struct SharedQueues {
    std::mutex mutex;
    std::map<std::string, SerialQueue *> byLabel;
};
SharedQueues &sharedQueues()
{
    static auto *queues = new SharedQueues; // never destroyed: a task may still block at exit
    return *queues;
}
} // namespace

SerialQueue &SerialQueue::shared(const std::string &label)
{
    SharedQueues &queues = sharedQueues();
    // Held over both find and emplace, so two threads asking for a new label get the same queue.
    std::lock_guard lock(queues.mutex);
    auto it = queues.byLabel.find(label);
    if (it == queues.byLabel.end())
        it = queues.byLabel.emplace(label, new SerialQueue(label)).first;
    return *it->second;
}

void SerialQueue::waitUntilSharedIdle()
{
    // Pointers are copied out so the registry's mutex is free during the waits: a running task may
    // itself call shared().
    std::vector<SerialQueue *> all;
    {
        SharedQueues &queues = sharedQueues();
        std::lock_guard lock(queues.mutex);
        for (const auto &entry : queues.byLabel)
            all.push_back(entry.second);
    }
    for (SerialQueue *queue : all)
        queue->waitUntilIdle();
}

} // namespace velmora
