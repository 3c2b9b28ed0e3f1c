// The log: one plain line per event on standard error, texts exactly as the product defines them.
// Never log a secret (tokens, codes, verifiers).
#pragma once
#include <QString>
#include <functional>

namespace velmora {

// Writes one line. Safe from any thread.
void logLine(const QString &line);

// Replaces where lines go (tests capture them); returns the previous sink.
// An empty function restores standard error.
using LogSink = std::function<void(const QString &)>;
LogSink setLogSink(LogSink sink);

} // namespace velmora
