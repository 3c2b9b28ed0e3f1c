// Title matching and answer parsing of the tab look-up.
#include "core/TabMatch.h"

#include <QStringList>

#include "core/SiteAddress.h"

namespace velmora {

namespace {
// Finds the host belonging to a player's track from what the tab scripts return. wantedTabTitle
// prepares the player's title once, hostOfMatchingTab tests it against each record in order, and
// hostOfPlayingTab handles the single-address answer. tabTitleMatches lowers only the tab's title,
// so its wanted text must already be lower case.
constexpr qsizetype kLongTitle = 9; // below this a title only matches inside a longer one

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
} // namespace

QString wantedTabTitle(const QString &title)
{
    qsizetype begin = 0, end = title.size();
    while (begin < end && isBlank(title[begin]))
        ++begin;
    while (end > begin && isBlank(title[end - 1]))
        --end;
    return title.mid(begin, end - begin).toLower();
}

bool tabTitleMatches(const QString &wanted, const QString &tabTitle)
{
    const QString title = tabTitle.toLower();
    if (title.contains(wanted))
        return true;
    // Both lengths are checked so that a short tab title such as "youtube", 7 characters, does not
    // match every longer title mentioning it.
    return wanted.size() >= kLongTitle && title.size() >= kLongTitle && wanted.contains(title);
}

std::optional<QString> hostOfMatchingTab(const QString &tabList, const QString &wanted)
{
    for (const QString &record : tabList.split(QChar(30))) {
        const QStringList parts = record.split(QChar(31));
        // The separator after the last record leaves an empty piece, which has one part and is
        // dropped here.
        if (parts.size() != 2 || !tabTitleMatches(wanted, parts[1]))
            continue;
        // A matching tab without a host does not end the search.
        if (const QString host = urlHost(parts[0]); !host.isEmpty())
            return host;
    }
    return std::nullopt;
}

std::optional<QString> hostOfPlayingTab(const QString &answer)
{
    const QString host = urlHost(answer);
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

} // namespace velmora
