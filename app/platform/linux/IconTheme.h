// Application icons from the user's XDG icon theme: the theme Qt reports and its parents, then
// hicolor, then the pixmaps/ folders, as QIcon::fromTheme looks them up; the file decoded into a
// QImage. Reads files: call find() and load() on a worker queue, never on the main thread.
#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

namespace velmora::IconTheme {

// Remembers the theme Qt reports for this session (QIcon::themeName()). Main thread, once at
// start-up; until then, and without one, the themes are hicolor's alone.
void rememberUserTheme();
QString userTheme();

// The file of icon `name` (a theme name, or an absolute path) nearest `size` pixels; empty when
// there is none.
QString find(const QString &name, int size, const QStringList &dataDirs, const QString &theme = userTheme());

// The picture in `file` fitted into `size` x `size` (vector icons drawn at that size); null
// when it cannot be read.
QImage load(const QString &file, int size);

} // namespace velmora::IconTheme
