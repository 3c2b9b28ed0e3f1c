// A folder that only this user can reach, for the session's lock and socket: made with mode 0700
// when missing, and refused unless it is a real directory (no symbolic link) owned by this user
// that nobody else may enter. Never loosens or takes over a folder it did not make.
#pragma once
#include <QString>
#include <optional>
#include <sys/types.h>

namespace velmora {

// What lstat says of a path.
struct FolderFacts {
    bool exists = false;
    bool isDirectory = false; // a symbolic link is not one
    uid_t owner = 0;
    unsigned mode = 0; // permission bits
};

// Why the folder must not be used, or none. Pure.
std::optional<QString> privateFolderProblem(const FolderFacts &facts, uid_t user);

// Creates `path` (and its missing parents) with mode 0700 when missing, then checks it; returns
// the problem, or none when the folder is fit for private files.
std::optional<QString> ensurePrivateFolder(const QString &path);

// Where the session's private files live: $XDG_RUNTIME_DIR when it is set and private, else
// "velmora" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache). Never the shared
// temporary folder. Empty, with `problem` set, when neither is fit.
QString sessionFolder(QString *problem = nullptr);

} // namespace velmora
