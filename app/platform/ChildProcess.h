// Child processes without a shell (posix_spawn): a long-lived one whose standard output is read
// on its own thread, and fire-and-forget ones. Nothing here waits on the calling thread.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace velmora {

class StreamingChild {
public:
    // Each chunk of standard output, on the reading thread; never called with an empty chunk.
    using ChunkHandler = std::function<void(const QByteArray &)>;

    // Starts `program` with `arguments`; standard output to a pipe read on a new thread, standard
    // error to the null device, standard input and environment inherited. On failure returns
    // nothing and sets `error` to the system's description.
    static std::shared_ptr<StreamingChild> start(const QString &program, const QStringList &arguments,
                                                 ChunkHandler onChunk, QString *error);

    // True until the child has ended and been reaped.
    bool isRunning() const;
    // Sends SIGTERM while it runs; the reading thread reaps it.
    void terminate();

    struct State;
    explicit StreamingChild(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

// Starts `program` with `arguments` and this process's environment changed by `environment`
// (a null value removes the variable); standard output and error to the null device. The child
// is reaped on a background thread and never waited for. False with `error` set on failure.
bool spawnDetached(const QString &program, const QStringList &arguments, const QMap<QString, QString> &environment,
                   QString *error = nullptr);

} // namespace velmora
