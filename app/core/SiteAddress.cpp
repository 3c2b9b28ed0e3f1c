// Host, site name and favicon address rules.
#include "core/SiteAddress.h"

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
    if (isWebAddress(QUrl(base, QUrl::StrictMode)))
        if (const auto service = parsed(base + QStringLiteral("/ip3/") + host + QStringLiteral(".ico")))
            urls << *service;
    return urls;
}

} // namespace velmora
