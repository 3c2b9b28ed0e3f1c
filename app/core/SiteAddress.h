// What a page address says about its site: the host, the name shown for it ("YouTube", or the
// host without "www."), and where the site's favicon may be found. Pure text rules.
#pragma once
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmora {

// The host of `url` when it parses as a URL; else the empty string.
QString urlHost(const QString &url);

// `text` (cut like any text from another program) when it is an http or https address with a
// host; else the empty string. Players publish page addresses this way (MPRIS xesam:url).
QString pageAddress(const QString &text);

// The name a site is listed under: none for an empty host; "YouTube" for any host containing
// "youtube"; otherwise the host without a leading "www.".
std::optional<QString> siteNameForHost(const QString &host);

// Where the favicon of `host` is looked for, in order, each kept only when it parses: the site's
// own "https://<host>/favicon.ico", then the favicon service's "<base>/ip3/<host>.ico". A base
// that is not an http or https address with a host gives no second candidate.
QList<QUrl> faviconCandidates(const QString &host, const QString &serviceBase);

} // namespace velmora
