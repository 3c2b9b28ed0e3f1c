// The external osascript run and the script queues (macOS only).
#include "platform/macos/Osa.h"

#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <mutex>

namespace velmora {

namespace OSA {

namespace {
std::mutex pathMutex;
QString &pathStorage()
{
    static QString path = QStringLiteral("/usr/bin/osascript");
    return path;
}

// Bytes as UTF-8 text; invalid UTF-8 reads as the empty text.
QString strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

QString trimNewlines(QString text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char('\n'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char('\n'))
        --end;
    return text.mid(start, end - start);
}
} // namespace

QString osascriptPath()
{
    std::lock_guard lock(pathMutex);
    return pathStorage();
}

void setOsascriptPath(const QString &path)
{
    std::lock_guard lock(pathMutex);
    pathStorage() = path;
}

OSAResult runExternal(const QString &source, double timeoutSeconds)
{
    QProcess child;
    child.setProgram(osascriptPath());
    child.setArguments({QStringLiteral("-")});
    child.start(QIODevice::ReadWrite);
    if (!child.waitForStarted(-1))
        return OSAResult::failure(0, QVariantMap{{QStringLiteral("error"), child.errorString()}});

    child.write(source.toUtf8());
    child.closeWriteChannel();

    const int timeoutMs = timeoutSeconds > 0 ? int(timeoutSeconds * 1000) : 0;
    if (!child.waitForFinished(timeoutMs)) {
        // Polite termination at the time-out; a child that ignores it is killed shortly after,
        // so no run ever outlives its time-out by much.
        child.terminate();
        if (!child.waitForFinished(2000)) {
            child.kill();
            child.waitForFinished(-1);
        }
    }

    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    const bool failed = child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0;
    if (failed) {
        const QString errorText = strictUtf8(err);
        return OSAResult::failure(errorNumberFromText(errorText), QVariantMap{{QStringLiteral("error"), errorText}});
    }
    return OSAResult::success(trimNewlines(strictUtf8(out)));
}

SerialQueue &queue() { return SerialQueue::shared("velmora.applescript"); }
SerialQueue &browserQueue() { return SerialQueue::shared("velmora.applescript.browser"); }

} // namespace OSA
} // namespace velmora
