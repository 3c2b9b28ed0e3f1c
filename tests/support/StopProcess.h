// Stops a process a test started, and only that one: asks it to end, then kills it if it lingers
// past `graceMs`. Nothing is stopped by name.
#pragma once
#include <QProcess>

namespace velmora::test {

inline void stopProcess(QProcess &process, int graceMs = 5000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs))
        process.kill();
    process.waitForFinished(3000);
}

} // namespace velmora::test
