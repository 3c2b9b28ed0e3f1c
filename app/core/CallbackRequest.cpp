// The sign-in listener's rules: request parsing, the decision and the two pages.
#include "core/CallbackRequest.h"

#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace velmora {

namespace {
// Judges a request that reaches the sign-in listener and writes the reply. isRequestHeadComplete()
// says when to stop reading, parseCallbackRequest() extracts the code, error and state, and
// answerCallback() turns them into a kind and a page. Nothing is remembered between calls: the
// expected state and whether a code was already taken come from the caller.
const QString pageStart = QStringLiteral(
    "<html><body style='font-family:-apple-system;background:#111;color:#eee;text-align:center;padding-top:80px'>");
}

bool isRequestHeadComplete(const QByteArray &bytes, qsizetype cap)
{
    // True means "stop reading", not "well formed". The first pattern also matches the usual
    // ending, two CR LF pairs, and the second covers bare line feeds.
    if (bytes.size() >= cap || bytes.contains("\n\r\n") || bytes.contains("\n\n"))
        return true;
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; the cast keeps UTF-8 text from ending the read early.
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7f;
    });
}

CallbackRequest parseCallbackRequest(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Bytes that are not valid UTF-8 leave the text empty, so the target falls back to "/" and the
    // request is not a callback.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        text.clear();
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    const QString line = end < 0 ? text : text.left(end);
    const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString target = pieces.size() >= 2 ? pieces[1] : QStringLiteral("/");

    CallbackRequest request;
    // The host is there only to make a full URL that QUrl can parse; the path must then match
    // exactly.
    const QUrl url(QStringLiteral("http://127.0.0.1") + target, QUrl::StrictMode);
    if (!url.isValid() || url.path() != QLatin1String("/callback"))
        return request;
    request.isCallback = true;
    // If a name is repeated, its last value counts. An absent name leaves its field unset.
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("code"))
            request.code = value;
        else if (name == QLatin1String("error"))
            request.error = value;
        else if (name == QLatin1String("state"))
            request.state = value;
    }
    return request;
}

CallbackAnswer answerCallback(const CallbackRequest &request, const QString &expectedState, bool codeTaken)
{
    CallbackAnswer answer;
    if (!request.isCallback) {
        answer.reply = httpReply(QStringLiteral("404 Not Found"), QString());
        return answer;
    }
    // Any web page can make the browser ask for the callback: only the state this sign-in sent
    // to Spotify counts, and nothing of such a request reaches the page or the settings window.
    if (!request.state || *request.state != expectedState) {
        answer.kind = CallbackAnswer::Kind::refused;
        answer.reply = httpReply(QStringLiteral("400 Bad Request"),
                                 pageStart + QStringLiteral("<h2>This is not the sign-in Velmora started.</h2><p>Velmora "
                                                            "keeps waiting for Spotify's answer.</p></body></html>"));
        return answer;
    }
    const QString thanks = pageStart
        + QStringLiteral("<h2>Thanks! Go back to Velmora.</h2><p>Its Settings window shows whether the link worked. "
                         "You can close this tab.</p></body></html>");
    // Checked after the state but before the code: reloading the page shows the thanks again,
    // while the answer carries no code to use twice.
    if (codeTaken) {
        answer.kind = CallbackAnswer::Kind::repeated;
        answer.reply = httpReply(QStringLiteral("200 OK"), thanks);
        return answer;
    }
    // A code takes precedence when the request holds both a code and an error.
    if (request.code) {
        answer.kind = CallbackAnswer::Kind::success;
        answer.code = *request.code;
        answer.reply = httpReply(QStringLiteral("200 OK"), thanks);
        return answer;
    }
    answer.kind = CallbackAnswer::Kind::failed;
    answer.reply = httpReply(QStringLiteral("200 OK"),
                             pageStart + QStringLiteral("<h2>Spotify sign-in did not finish.</h2><p>")
                                 + (request.error ? htmlEscaped(*request.error) : QStringLiteral("no code came back"))
                                 + QStringLiteral("</p></body></html>"));
    // For error=access_denied this reads "Spotify said: access_denied." The value is escaped only
    // for the page above; here it is raw, so it has to be shown as plain text.
    answer.message = QStringLiteral("Spotify said: ") + request.error.value_or(QStringLiteral("sign-in cancelled"))
        + QLatin1Char('.');
    return answer;
}

QByteArray httpReply(const QString &status, const QString &page)
{
    // Converted first because Content-Length counts bytes, not characters: an accented letter can
    // take two.
    const QByteArray body = page.toUtf8();
    return "HTTP/1.1 " + status.toUtf8() + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source, so the ampersands that the replacements add are not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace velmora
