// Host, site name and favicon address rules.
#include "core/SiteAddress.h"

#include <algorithm>

#include "core/OutsideText.h"

namespace velmora {

namespace {
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

std::optional<QUrl> parsed(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}
} // namespace

QString urlHost(const QString &url)
{
    const QUrl parsedUrl(url);
    return parsedUrl.isValid() ? parsedUrl.host() : QString();
}

QString pageAddress(const QString &text)
{
    const QString capped = capOutsideText(text);
    return isWebAddress(QUrl(capped)) ? capped : QString();
}

std::optional<QString> siteNameForHost(const QString &host)
{
    if (host.isEmpty())
        return std::nullopt;
    const QString site = host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
    if (site.contains(QLatin1String("youtube")))
        return QStringLiteral("YouTube");
    return site;
}

bool isPrivateHost(const QString &host)
{
    QString name = host.trimmed().toLower();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1); // "nas." is the same machine as "nas"
    if (name.isEmpty() || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('[')))
        return true; // nothing to name, or an IPv6 address
    if (!name.contains(QLatin1Char('.')) || name.endsWith(QLatin1String(".local")))
        return true;
    // An IPv4 address, in any of the forms a URL parser may accept ("10.1.2.3", "0x7f.1",
    // "10.0.0.08"): its last label is a number, which no top-level domain is.
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    const QString digits = last.startsWith(QLatin1String("0x")) ? last.mid(2) : last;
    const bool hex = digits.size() < last.size();
    return std::all_of(digits.begin(), digits.end(), [hex](QChar c) {
        return c.isDigit() || (hex && QStringLiteral("abcdef").contains(c));
    });
}

QList<QUrl> faviconCandidates(const QString &host, const QString &serviceBase)
{
    QList<QUrl> urls;
    if (host.isEmpty())
        return urls;
    if (const auto own = parsed(QStringLiteral("https://") + host + QStringLiteral("/favicon.ico")))
        urls << *own;
    QString base = serviceBase.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!isPrivateHost(host) && isWebAddress(QUrl(base, QUrl::StrictMode)))
        if (const auto service = parsed(base + QStringLiteral("/ip3/") + host + QStringLiteral(".ico")))
            urls << *service;
    return urls;
}

} // namespace velmora
