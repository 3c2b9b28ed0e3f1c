// The sign-in listener's reading of what a browser sends: any bytes give a request whose answer
// is one complete HTTP response, a code is taken only with the expected state, and the error
// shown is escaped; a head once whole stays whole as more bytes come, and the cap always ends it.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "core/CallbackRequest.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cap = 64;
    if (isRequestHeadComplete(bytes.left(bytes.size() / 2), cap) || bytes.size() >= cap)
        FUZZ_CHECK(isRequestHeadComplete(bytes, cap));
    const CallbackRequest request = parseCallbackRequest(bytes);
    const QString expected = QStringLiteral("s7x");
    const CallbackAnswer answer = answerCallback(request, expected);
    FUZZ_CHECK(answer.reply.startsWith("HTTP/1.1 "));
    FUZZ_CHECK(answer.reply.contains("\r\n\r\n"));
    if (answer.kind == CallbackAnswer::Kind::success) {
        FUZZ_CHECK(request.isCallback && request.state == expected);
        FUZZ_CHECK(request.code && answer.code == *request.code);
    }
    if (!request.isCallback)
        FUZZ_CHECK(answer.kind == CallbackAnswer::Kind::notFound);
    // The error Spotify names is shown on the page as text, never as markup of its own.
    if (answer.kind == CallbackAnswer::Kind::failed && request.error)
        FUZZ_CHECK(answer.reply.contains(htmlEscaped(*request.error).toUtf8()));
    // Only this sign-in's state ends it or hands over a code; once its code is taken, nothing does.
    if (answer.kind == CallbackAnswer::Kind::success || answer.kind == CallbackAnswer::Kind::failed)
        FUZZ_CHECK(request.state == expected);
    const CallbackAnswer later = answerCallback(request, expected, true);
    FUZZ_CHECK(later.kind != CallbackAnswer::Kind::success && later.kind != CallbackAnswer::Kind::failed);
    return 0;
}
