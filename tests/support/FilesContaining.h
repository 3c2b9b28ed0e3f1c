// Finding where a text ended up on disk: tests check that a secret is in no settings file.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora::test {

// Every file under `folder` (recursively) whose bytes contain `needle`.
QStringList filesContaining(const QString &folder, const QByteArray &needle);

} // namespace velmora::test
