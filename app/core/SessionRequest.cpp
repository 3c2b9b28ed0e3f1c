// The session socket's request lines.
#include "core/SessionRequest.h"

namespace velmora {

namespace {
// Translates between session requests and the single text lines that carry them. Both directions
// use the same three constants below, so a line built by sessionRequestLine is taken apart by the
// same spelling in parseSessionRequest. The settings line is matched whole, while the other two
// kinds are a prefix, one word and a newline.
const QByteArray settingsLine = QByteArrayLiteral("settings\n");
const QByteArray mediaKeyPrefix = QByteArrayLiteral("media-key ");
const QByteArray panelPrefix = QByteArrayLiteral("panel ");

// The word of "<prefix><word>\n"; none when the line is not one.
std::optional<QString> wordAfter(const QByteArray &prefix, const QByteArray &line)
{
    if (!line.startsWith(prefix) || !line.endsWith('\n'))
        return std::nullopt;
    // The prefix does not end in a newline, so a line passing both tests is longer than the prefix
    // and this length cannot go negative. "media-key next\n" has 15 bytes: 15 - 10 - 1 leaves the
    // 4 of "next".
    return QString::fromLatin1(line.mid(prefix.size(), line.size() - prefix.size() - 1));
}
} // namespace

QByteArray sessionRequestLine(const SessionRequest &request)
{
    if (request.kind == SessionRequest::Kind::settings)
        return settingsLine;
    if (request.kind == SessionRequest::Kind::panel)
        return panelPrefix + wordFor(request.verb).toLatin1() + '\n';
    return mediaKeyPrefix + verbFor(request.key).toLatin1() + '\n';
}

std::optional<SessionRequest> parseSessionRequest(const QByteArray &line)
{
    if (line == settingsLine)
        return SessionRequest{};
    if (const std::optional<QString> word = wordAfter(panelPrefix, line)) {
        const std::optional<PanelVerb> verb = panelVerbFor(*word);
        // A panel line with an unknown word is refused here and is not tried as a media key.
        if (!verb)
            return std::nullopt;
        // The key only fills its place in the positional initializer; readers of a panel request
        // use the verb.
        return SessionRequest{SessionRequest::Kind::panel, MediaKey::playPause, *verb};
    }
    const std::optional<QString> word = wordAfter(mediaKeyPrefix, line);
    const std::optional<MediaKey> key = word ? mediaKeyForVerb(*word) : std::nullopt;
    if (!key)
        return std::nullopt;
    return SessionRequest{SessionRequest::Kind::mediaKey, *key};
}

} // namespace velmora
