// An XDG icon theme's index.theme: its parents and its folders with their sizes, and how well a
// folder fits a wanted size (the freedesktop icon theme rules). Pure text and arithmetic.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

struct IconThemeDir {
    enum class Kind { fixed, scalable, threshold };
    QString path; // relative to the theme folder ("48x48/apps")
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    Kind kind = Kind::threshold;
};

struct IconThemeIndex {
    QStringList inherits;
    QList<IconThemeDir> dirs; // in the order of Directories=
};

// The [Icon Theme] group's Inherits and Directories, each folder's group read for its sizes.
IconThemeIndex readIconThemeIndex(const QString &text);

// How far a folder's icons are from `size` pixels; 0 when they fit it.
int iconSizeDistance(const IconThemeDir &dir, int size);

} // namespace velmora
