// The sign-in listener's rules: parsing the raw bytes a browser sends to the loopback callback,
// deciding what the sign-in does with them, and the HTTP answers. Pure functions over bytes, safe
// for any input (arbitrary, truncated or hostile bytes).
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

// What one request to the listener asked for.
struct CallbackRequest {
    bool isCallback = false;          // the target's path is exactly "/callback"
    std::optional<QString> code;      // the last value of each query item, when present
    std::optional<QString> error;
    std::optional<QString> state;

    bool operator==(const CallbackRequest &) const = default;
};

// Parses the bytes of one read: the request line is the text before the first CRLF (bytes that
// are not valid UTF-8 read as an empty text), its second space-separated piece is the target
// ("/" when missing), and the target is read as an address on http://127.0.0.1. The method is
// not examined.
CallbackRequest parseCallbackRequest(const QByteArray &bytes);

// What the listener does with a request.
struct CallbackAnswer {
    enum class Kind {
        notFound, // any other path: 404, the sign-in goes on
        success,  // a code with the expected state: thank the user and exchange `code`
        failed,   // ends the sign-in with `message`
    };
    Kind kind = Kind::notFound;
    QByteArray reply;  // the complete HTTP response to send
    QString code;      // for success
    QString message;   // for failed: "Spotify said: ... ."
};

CallbackAnswer answerCallback(const CallbackRequest &request, const QString &expectedState);

// "HTTP/1.1 <status>" with an HTML content type, the length, "Connection: close" and the page.
QByteArray httpReply(const QString &status, const QString &page);

// Ampersand, less-than, greater-than, double quote and apostrophe as character references.
QString htmlEscaped(const QString &text);

} // namespace velmora
