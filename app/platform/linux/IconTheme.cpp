// The icon theme chain, the folder nearest the wanted size, and decoding off the main thread.
#include "platform/linux/IconTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMutex>
#include <climits>

#include "core/IconThemeIndex.h"

namespace velmora::IconTheme {

namespace {
// Guards rememberedTheme, which the main thread writes and userTheme() reads from whichever thread
// calls it, including through the default argument of find().
QMutex themeMutex;
QString rememberedTheme;

// Tried in this order within one folder, so a .png is taken before an .svg of the same name beside
// it.
const char *const kExtensions[] = {".png", ".svg", ".xpm"};
// Caps how much of an index is read; folders listed beyond this point are not searched.
constexpr qint64 kMaxIndexBytes = 512 * 1024;

// The icon folders: ~/.icons, then <data dir>/icons for each data folder.
QStringList iconBases(const QStringList &dataDirs)
{
    QStringList bases{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString &dir : dataDirs)
        bases << dir + QStringLiteral("/icons");
    return bases;
}

// The theme's index from the first base that has one; for hicolor without one (a bare test
// folder), its usual application folders.
IconThemeIndex themeIndex(const QString &theme, const QStringList &bases)
{
    // Only the index comes from the first base that has one; findInTheme() still looks for the
    // icons themselves under every base.
    for (const QString &base : bases) {
        QFile f(base + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
        if (f.open(QIODevice::ReadOnly))
            return readIconThemeIndex(QString::fromUtf8(f.read(kMaxIndexBytes)));
    }
    // A theme other than hicolor without an index gets no folders and no parents, so find() simply
    // moves on to the next theme in its chain.
    IconThemeIndex fallback;
    if (theme == QLatin1String("hicolor")) {
        for (int size : {16, 22, 24, 32, 48, 64, 96, 128, 256, 512})
            fallback.dirs << IconThemeDir{QStringLiteral("%1x%1/apps").arg(size), size, 1, size, size, 2, IconThemeDir::Kind::threshold};
        fallback.dirs << IconThemeDir{QStringLiteral("scalable/apps"), 128, 1, 1, 1024, 2, IconThemeDir::Kind::scalable};
    }
    return fallback;
}

QString findInTheme(const QString &name, int size, const IconThemeIndex &index, const QString &theme, const QStringList &bases)
{
    QString best;
    int bestDistance = INT_MAX;
    for (const IconThemeDir &dir : index.dirs) {
        const int distance = iconSizeDistance(dir, size);
        // Skips the file checks for a folder that cannot win; on equal distance the folder listed
        // earlier keeps its place.
        if (distance >= bestDistance)
            continue;
        // Bases come before extensions: an .xpm under ~/.icons beats a .png of the same folder in
        // a data directory.
        for (const QString &base : bases)
            for (const char *ext : kExtensions) {
                const QString file = base + QLatin1Char('/') + theme + QLatin1Char('/') + dir.path + QLatin1Char('/') + name + QLatin1String(ext);
                if (QFileInfo::exists(file)) {
                    best = file;
                    bestDistance = distance;
                    if (distance == 0)
                        return best;
                    goto nextDir; // a nearer folder may still come
                }
            }
    nextDir:;
    }
    return best;
}
} // namespace

void rememberUserTheme()
{
    // The theme name needs a QGuiApplication; under a plain QCoreApplication, or none, an empty
    // name is stored and userTheme() answers hicolor.
    const QString theme = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QIcon::themeName() : QString();
    QMutexLocker lock(&themeMutex);
    rememberedTheme = theme;
}

QString userTheme()
{
    QMutexLocker lock(&themeMutex);
    return rememberedTheme.isEmpty() ? QStringLiteral("hicolor") : rememberedTheme;
}

QString find(const QString &name, int size, const QStringList &dataDirs, const QString &theme)
{
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isAbsolute())
        return QFileInfo(name).isFile() ? name : QString();
    if (name.contains(QLatin1Char('/')))
        return {}; // a relative path is no icon name
    const QStringList bases = iconBases(dataDirs);
    // The theme, its parents breadth first, then hicolor.
    QStringList chain{theme.isEmpty() ? QStringLiteral("hicolor") : theme};
    // The chain grows while it is walked. The contains() checks stop themes that inherit each
    // other from looping, and the cap bounds the index files read. The first theme with the icon
    // at any size wins, even if a parent has a closer size.
    for (int i = 0; i < chain.size() && i < 16; ++i) {
        const IconThemeIndex index = themeIndex(chain[i], bases);
        if (const QString file = findInTheme(name, size, index, chain[i], bases); !file.isEmpty())
            return file;
        for (const QString &parent : index.inherits)
            if (!chain.contains(parent))
                chain << parent;
        // Added only once the last known theme is reached, so it follows all parents: A inheriting
        // B gives A, B, hicolor.
        if (i + 1 == chain.size() && !chain.contains(QStringLiteral("hicolor")))
            chain << QStringLiteral("hicolor");
    }
    // These folders carry no sizes, so `size` plays no part here; load() shrinks the picture.
    for (const QString &dir : dataDirs)
        for (const char *ext : kExtensions)
            if (const QString file = dir + QStringLiteral("/pixmaps/") + name + QLatin1String(ext); QFileInfo::exists(file))
                return file;
    return {};
}

QImage load(const QString &file, int size)
{
    if (file.isEmpty())
        return {};
    QImageReader reader(file);
    const QSize natural = reader.size();
    const bool vector = reader.format().startsWith("svg");
    // Vector icons are drawn at the size; pictures are only ever made smaller, never enlarged.
    if (natural.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)
        && (vector || natural.width() > size || natural.height() > size))
        reader.setScaledSize(natural.scaled(size, size, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    // Catches formats that cannot scale while decoding or did not report a size beforehand. With
    // size 128, a 512x256 picture becomes 128x64, while a 48x48 one stays as it is.
    if (image.width() > size || image.height() > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace velmora::IconTheme
