// index.theme groups and the size distance of the icon theme rules.
#include "core/IconThemeIndex.h"

#include <QHash>
#include <QStringView>
#include <cstdlib>

namespace velmora {

namespace {
// Reads an index.theme in two passes and measures how well its folders fit a size. The first pass
// collects all groups into a table, so a folder's group may stand before or after the group that
// lists it. The second walks Directories and turns the listed groups into IconThemeDir values,
// which iconSizeDistance then compares with a wanted pixel size.
QStringList listValue(const QString &value)
{
    QStringList out;
    for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString t = item.trimmed(); !t.isEmpty())
            out << t;
    return out;
}
} // namespace

IconThemeIndex readIconThemeIndex(const QString &text)
{
    QHash<QString, QHash<QString, QString>> groups;
    QString group;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).toString();
            continue;
        }
        // Splits at the first "=", so a value may hold more of them; a line without one, or
        // starting with one, is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            groups[group].insert(line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString());
    }
    IconThemeIndex index;
    // Without this group both lists come out empty and the result is an empty index.
    const QHash<QString, QString> main = groups.value(QStringLiteral("Icon Theme"));
    index.inherits = listValue(main.value(QStringLiteral("Inherits")));
    for (const QString &path : listValue(main.value(QStringLiteral("Directories")))) {
        const QHash<QString, QString> g = groups.value(path);
        IconThemeDir dir;
        dir.path = path;
        dir.size = g.value(QStringLiteral("Size")).toInt();
        if (dir.size <= 0)
            continue; // a folder without a size cannot be matched
        // Text that is not a number reads as 0 and is raised to 1, since the distance multiplies
        // by the scale.
        dir.scale = std::max(1, g.value(QStringLiteral("Scale"), QStringLiteral("1")).toInt());
        dir.minSize = g.value(QStringLiteral("MinSize"), QString::number(dir.size)).toInt();
        dir.maxSize = g.value(QStringLiteral("MaxSize"), QString::number(dir.size)).toInt();
        dir.threshold = g.value(QStringLiteral("Threshold"), QStringLiteral("2")).toInt();
        const QString type = g.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
        // An unknown Type is treated as threshold, like a missing one.
        dir.kind = type == QLatin1String("Fixed")      ? IconThemeDir::Kind::fixed
                   : type == QLatin1String("Scalable") ? IconThemeDir::Kind::scalable
                                                       : IconThemeDir::Kind::threshold;
        index.dirs << dir;
    }
    return index;
}

int iconSizeDistance(const IconThemeDir &dir, int size)
{
    // Sizes in the index are multiplied by the scale to compare in pixels: size 24 at scale 2
    // counts as 48.
    const int s = dir.scale;
    switch (dir.kind) {
    case IconThemeDir::Kind::fixed: return std::abs(dir.size * s - size);
    case IconThemeDir::Kind::scalable:
        if (size < dir.minSize * s)
            return dir.minSize * s - size;
        return size > dir.maxSize * s ? size - dir.maxSize * s : 0;
    case IconThemeDir::Kind::threshold:
        // The threshold only decides whether the folder fits; past it the full distance counts.
        // Size 48 with threshold 2 gives 0 for 46 to 50, and 3 for 51.
        return std::abs(dir.size * s - size) <= dir.threshold * s ? 0 : std::abs(dir.size * s - size);
    }
    return 0;
}

} // namespace velmora
