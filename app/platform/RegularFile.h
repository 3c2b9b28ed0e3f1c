// Reading a file named by another program (a player's cover address) without trusting it: only a
// regular file is read, it is opened without blocking and read only up to a cap. Blocking file
// system calls: call it on a serial queue, never on the main thread.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

// The bytes of the regular file at `path`; none when it is missing, unreadable, not a regular
// file (a FIFO, a device, a folder: these are never opened) or larger than `maxBytes`.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);

} // namespace velmora
