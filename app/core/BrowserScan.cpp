// Turning tab scan replies into tracks.
#include "core/BrowserScan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/AutomationErrors.h"
#include "core/OutsideText.h"

namespace velmora::BrowserScan {

namespace {
// Turns the text a tab scan sends back into tracks. parse() deals with "NOJS", cuts the reply at
// character 30 and gives each record to trackFromRecord(), which cuts at character 31 into tab
// identity, tab address and the page's JSON. JSON fields that are missing or of the wrong type
// become empty text, zero or false, and only the title is required. fromFailure() takes the place
// of parse() when the script gave an error number instead of a reply.
const QChar recordEnd = QChar(30);
const QChar fieldSeparator = QChar(31);

QString rawText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QString text(const QJsonObject &o, const char *key)
{
    return capOutsideText(rawText(o, key));
}

double number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0;
}

// A leading counter such as "(3) " that sites put before the title while something is unread.
QString withoutCounter(QString title)
{
    // Anchored at the start: "(3) Song" becomes "Song", while "Song (3)" stays. A title that is
    // only a counter ends up empty, and its record is skipped.
    static const QRegularExpression counter(QStringLiteral("^\\(\\d+\\)\\s*"));
    return title.replace(counter, QString());
}

QList<QUrl> artwork(const QString &art, const QString &youtubeID, const QUrl &tabURL)
{
    QList<QUrl> urls;
    if (!art.isEmpty() && isWithinOutsideTextLimit(art)) {
        const QUrl relative(art, QUrl::StrictMode);
        // An address such as "/cover.png" takes its scheme and host from the tab. Without a valid
        // tab address it stays relative and is left out below.
        const QUrl resolved = tabURL.isValid() ? tabURL.resolved(relative) : relative;
        if (relative.isValid() && resolved.isValid() && !resolved.isRelative())
            urls << resolved;
    }
    if (!youtubeID.isEmpty()) {
        for (const char *ending : {"/hq720.jpg", "/mqdefault.jpg"}) {
            const QUrl thumb(QLatin1String(youtubeThumbnailHost) + QStringLiteral("/vi/") + youtubeID
                                 + QLatin1String(ending),
                             QUrl::StrictMode);
            if (thumb.isValid())
                urls << thumb;
        }
    }
    return urls;
}

QString hostWithoutWww(const QUrl &url)
{
    QString host = url.host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

std::optional<Track> trackFromRecord(MediaSource kind, const QString &record)
{
    const QStringList parts = record.split(fieldSeparator);
    // Also drops the empty piece that split() yields after the last record's closing character 30.
    if (parts.size() < 3)
        return std::nullopt;
    // The page's JSON may itself hold character 31: put it back together.
    const QString json = parts.mid(2).join(fieldSeparator);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    Track t;
    t.name = withoutCounter(text(o, "t"));
    if (t.name.isEmpty())
        return std::nullopt;
    // An over-long address becomes empty, not shortened, so it can supply neither a host for the
    // artist nor a base for the artwork.
    const QUrl tabURL(isWithinOutsideTextLimit(parts[1]) ? parts[1] : QString(), QUrl::StrictMode);
    t.source = kind;
    t.id = capOutsideText(parts[0]);
    t.artist = text(o, "a");
    if (t.artist.isEmpty())
        t.artist = hostWithoutWww(tabURL);
    t.album = text(o, "al");
    // The artwork address goes in uncapped so that artwork() can reject an over-long one whole; a
    // cut address would name something else.
    t.artworkURLs = artwork(rawText(o, "art"), text(o, "yt"), tabURL);
    t.duration = number(o, "d");
    t.position = number(o, "p");
    const QJsonValue playing = o.value(QLatin1String("playing"));
    t.isPlaying = playing.isBool() && playing.toBool();
    t.url = isWithinOutsideTextLimit(parts[1]) ? parts[1] : QString();
    return t;
}
} // namespace

BrowserResult parse(MediaSource kind, const QString &reply)
{
    // Tested before the split, since "NOJS" holds no separators and would otherwise be dropped as
    // a short record, losing the problem.
    if (reply == QLatin1String("NOJS"))
        return {{}, PlayerState::needsBrowserJS(kind)};
    BrowserResult result;
    for (const QString &record : reply.split(recordEnd))
        if (std::optional<Track> t = trackFromRecord(kind, record))
            result.tracks << *t;
    return result;
}

BrowserResult fromFailure(MediaSource kind, int errorCode)
{
    if (isAutomationRefusal(errorCode))
        return {{}, PlayerState::notAllowed(kind)};
    return {};
}

} // namespace velmora::BrowserScan
