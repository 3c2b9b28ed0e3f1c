// The user's private folder for the session's lock and socket: lstat, mkdir 0700, the checks.
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

// The first failed check is the answer. Existence comes first because the owner and mode of a
// missing path are only the struct's defaults.
std::optional<QString> privateFolderProblem(const FolderFacts &facts, uid_t user)
{
    if (!facts.exists)
        return QStringLiteral("it does not exist");
    if (!facts.isDirectory)
        return QStringLiteral("it is not a folder");
    if (facts.owner != user)
        return QStringLiteral("it belongs to another user (uid %1)").arg(facts.owner);
    // 077 masks the bits of the group and of others: 0700 passes, while 0750 leaves 050 and is
    // refused as "mode 750".
    if (facts.mode & 077)
        return QStringLiteral("others may use it (mode %1)").arg(facts.mode & 0777, 3, 8, QLatin1Char('0'));
    return std::nullopt;
}

namespace {
FolderFacts factsOf(const QByteArray &path)
{
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails the directory check. Any failure,
    // not only a missing path, reads as not existing.
    if (::lstat(path.constData(), &st) != 0)
        return {};
    return {true, S_ISDIR(st.st_mode), st.st_uid, unsigned(st.st_mode & 07777)};
}
} // namespace

std::optional<QString> ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (!factsOf(native).exists) {
        QDir().mkpath(QFileInfo(path).absolutePath()); // the parents, with the usual modes
        // EEXIST is let through: something may have appeared at the path since the look above, and
        // the check below judges it like any other.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("it could not be made (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    }
    return privateFolderProblem(factsOf(native), ::geteuid());
}

QString sessionFolder(QString *problem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !privateFolderProblem(factsOf(QFile::encodeName(runtime)), ::geteuid()))
        return runtime;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative value counts as unset, so the folder does not depend on the working directory.
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/velmora");
    if (const auto why = ensurePrivateFolder(folder)) {
        if (problem)
            *problem = folder + QStringLiteral(": ") + *why;
        return {};
    }
    return folder;
}

} // namespace velmora
