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

// True for a host that names a machine of the user's own network, which must never be told to a
// service on the internet: an IP address (v4 or v6), a single-label name ("nas", "localhost")
// and a name under ".local".
bool isPrivateHost(const QString &host);

// Where the favicon of `host` is looked for, in order, each kept only when it parses: the site's
// own "https://<host>/favicon.ico", then the favicon service's "<base>/ip3/<host>.ico". A base
// that is not an http or https address with a host (an empty one switches the service off) and
// a private host give no second candidate.
QList<QUrl> faviconCandidates(const QString &host, const QString &serviceBase);

} // namespace velmora
