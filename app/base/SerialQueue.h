// A labelled serial queue: one worker thread that runs tasks one at a time, in the order given.
// Blocking work (scripts, child processes, files, /proc) goes here, never on the main thread.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class QThread;

namespace velmora {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue(); // lets queued tasks finish, then joins
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const std::string &label() const { return label_; }

    // Enqueues `task`; returns at once.
    void async(std::function<void()> task);

    // Blocks until every task enqueued before this call has run. For tests and shutdown only:
    // never call it on the main thread of the running app.
    void waitUntilIdle();

    // A process-wide queue with this label, created on first use and never destroyed
    // (a task may still block in it at exit).
    static SerialQueue &shared(const std::string &label);

    // Waits until every shared queue has run what it was given; before the application object
    // goes away, so no task is still loading Qt plugins while the process exits.
    static void waitUntilSharedIdle();

private:
    void loop();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    bool stopping_ = false;
    QThread *worker_ = nullptr; // a QThread, so Qt objects used by tasks (QProcess) get an event dispatcher
};

} // namespace velmora
