// Collects log lines for the life of the object (the previous sink is restored afterwards).
#pragma once
#include <QStringList>
#include <mutex>

#include "base/Log.h"

namespace velmora::test {

class LogCapture {
public:
    LogCapture()
    {
        previous_ = setLogSink([this](const QString &line) {
            std::lock_guard lock(mutex_);
            lines_ << line;
        });
    }
    ~LogCapture() { setLogSink(std::move(previous_)); }

    QStringList lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    QStringList lines_;
    LogSink previous_;
};

} // namespace velmora::test
