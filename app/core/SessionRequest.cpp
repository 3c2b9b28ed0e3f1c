// The session socket's request lines.
#include "core/SessionRequest.h"

namespace velmora {

namespace {
const QByteArray settingsLine = QByteArrayLiteral("settings\n");
const QByteArray mediaKeyPrefix = QByteArrayLiteral("media-key ");
} // namespace

QByteArray sessionRequestLine(const SessionRequest &request)
{
    if (request.kind == SessionRequest::Kind::settings)
        return settingsLine;
    return mediaKeyPrefix + verbFor(request.key).toLatin1() + '\n';
}

std::optional<SessionRequest> parseSessionRequest(const QByteArray &line)
{
    if (line == settingsLine)
        return SessionRequest{};
    if (!line.startsWith(mediaKeyPrefix) || !line.endsWith('\n'))
        return std::nullopt;
    const QByteArray verb = line.mid(mediaKeyPrefix.size(), line.size() - mediaKeyPrefix.size() - 1);
    const std::optional<MediaKey> key = mediaKeyForVerb(QString::fromLatin1(verb));
    if (!key)
        return std::nullopt;
    return SessionRequest{SessionRequest::Kind::mediaKey, *key};
}

} // namespace velmora
