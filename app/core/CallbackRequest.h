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

// Parses the bytes of one request head: the request line is the text before the first CRLF (bytes that
// are not valid UTF-8 read as an empty text), its second space-separated piece is the target
// ("/" when missing), and the target is read as an address on http://127.0.0.1. The method is
// not examined.
CallbackRequest parseCallbackRequest(const QByteArray &bytes);

// Whether the bytes a connection has sent so far are a whole request head to answer: they hold
// its end (an empty line), reach `cap` bytes, or hold a byte no HTTP head carries (a control
// character other than tab, CR and LF: not HTTP at all, answered as it is). Until then the
// listener waits for more, since a head may come in several pieces.
bool isRequestHeadComplete(const QByteArray &bytes, qsizetype cap);

// What the listener does with a request.
struct CallbackAnswer {
    enum class Kind {
        notFound, // any other path: 404, the sign-in goes on
        refused,  // a callback without the expected state (not from this sign-in): 400, it goes on
        success,  // a code with the expected state: thank the user and exchange `code`
        repeated, // the expected state again after its code was taken (a reload): thanks, nothing more
        failed,   // the expected state with an error or without a code: ends the sign-in with `message`
    };
    Kind kind = Kind::notFound;
    QByteArray reply;  // the complete HTTP response to send
    QString code;      // for success
    QString message;   // for failed: "Spotify said: ... ."
};

// `codeTaken`: a callback with the expected state was already taken, so no second exchange of
// the same code can start (the accounts service would refuse it).
CallbackAnswer answerCallback(const CallbackRequest &request, const QString &expectedState, bool codeTaken = false);

// "HTTP/1.1 <status>" with an HTML content type, the length, "Connection: close" and the page.
QByteArray httpReply(const QString &status, const QString &page);

// Ampersand, less-than, greater-than, double quote and apostrophe as character references.
QString htmlEscaped(const QString &text);

} // namespace velmora
