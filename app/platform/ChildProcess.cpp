// posix_spawn with a pipe or the null device, a reader thread and a reaper.
#include "platform/ChildProcess.h"

#include "base/ThreadName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace velmora {

// The handle and the reading thread share this, so the thread can still reap the child after the
// last handle is gone; dropping the handle does not end the child.
struct StreamingChild::State {
    std::mutex mutex;
    pid_t pid = 0;
    bool reaped = false; // after this, pid may belong to someone else: never signal it
};

namespace {
// Owns the argv/envp strings for one spawn.
struct CStrings {
    std::vector<QByteArray> storage;
    std::vector<char *> pointers;
    explicit CStrings(const QList<QByteArray> &items)
    {
        storage.assign(items.begin(), items.end());
        // Pointers are taken once storage is complete; data() also detaches each QByteArray from
        // its source, so posix_spawn gets writable buffers that live as long as this object.
        for (QByteArray &s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    char **data() { return pointers.data(); }
};

QList<QByteArray> argv(const QString &program, const QStringList &arguments)
{
    QList<QByteArray> out{program.toLocal8Bit()};
    for (const QString &a : arguments)
        out << a.toLocal8Bit();
    return out;
}

// Inherited entries named in the changes are dropped first, then the non-null values are appended.
// With A=1, B=1, C=3 and the changes A null, B 2, the result is C=3, B=2. An empty but non-null
// value stays, as a bare B=.
QList<QByteArray> environmentWith(const QMap<QString, QString> &changes)
{
    QList<QByteArray> out;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QString name = QString::fromLocal8Bit(entry.left(entry.indexOf('=')));
        if (!changes.contains(name))
            out << entry;
    }
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (!it.value().isNull())
            out << (it.key() + QLatin1Char('=') + it.value()).toLocal8Bit();
    return out;
}

// waitpid blocks until the child ends, hence the detached thread; `after` runs there, not on the
// caller's thread. An ended child that nobody waits for would stay a zombie.
void reapOnThread(pid_t pid, std::function<void()> after = {})
{
    std::thread([pid, after = std::move(after)] {
        nameThisThread("velmora.reaper");
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (after)
            after();
    }).detach();
}

QString describe(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}
} // namespace

std::shared_ptr<StreamingChild> StreamingChild::start(const QString &program, const QStringList &arguments,
                                                      ChunkHandler onChunk, QString *error)
{
    int fds[2];
    // Close-on-exec keeps both ends out of other children; a stray copy of the write end would
    // hold off end of file. The dup2 copy on standard output does not carry the flag, so this
    // child keeps it.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (error)
            *error = describe(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    CStrings args(argv(program, arguments));
    pid_t pid = 0;
    const QByteArray path = program.toLocal8Bit();
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns the error number instead of setting errno. The parent's write end is
    // closed by now; left open, it would keep the reader from ever seeing end of file.
    if (rc != 0) {
        ::close(fds[0]);
        if (error)
            *error = describe(rc);
        return nullptr;
    }

    auto state = std::make_shared<State>();
    state->pid = pid;
    const int readEnd = fds[0];
    std::thread([state, readEnd, onChunk = std::move(onChunk)] {
        nameThisThread("velmora.pipe");
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // end of file: the child closed its output
            // Runs before the next read, so a slow handler lets the pipe fill and in the end
            // blocks the child's writes.
            onChunk(QByteArray(buffer, qsizetype(n)));
        }
        ::close(readEnd);
        // A child can close its output and run on, so this may wait; no lock is held meanwhile, so
        // isRunning and terminate do not block.
        while (::waitpid(state->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(state->mutex);
        state->reaped = true;
    }).detach();
    return std::make_shared<StreamingChild>(state);
}

bool StreamingChild::isRunning() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->reaped;
}

void StreamingChild::terminate()
{
    std::lock_guard lock(state_->mutex);
    if (!state_->reaped)
        ::kill(state_->pid, SIGTERM);
}

bool spawnDetached(const QString &program, const QStringList &arguments, const QMap<QString, QString> &environment,
                   QString *error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    CStrings args(argv(program, arguments));
    CStrings env(environmentWith(environment));
    pid_t pid = 0;
    const QByteArray path = program.toLocal8Bit();
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error)
            *error = describe(rc);
        return false;
    }
    // The exit status is discarded, so true means only that the program was started.
    reapOnThread(pid);
    return true;
}

} // namespace velmora
