// The private X server and the X tools that look at it.
#include "XSession.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

#include "support/Wait.h"

namespace velmora::test {

// Starts a private Xvfb and drives it through short-lived command-line tools. The constructor
// waits for the server to report its display number and keeps it as display_, which stays empty if
// none arrives. The pointer, keyboard, window and background methods go through run(), which
// points a child process at that display and blocks for its text output. capture() launches its
// own process because it needs raw PNG bytes and a longer wait.
XSession::XSession(int width, int height)
{
    // -displayfd 1: the server picks a free display and prints its number on standard output.
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-noreset"), QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height)});
    if (!server_.waitForStarted(5000))
        return;
    // Also ends when the server exits, so a failed start does not use up the full 10 s. readLine()
    // then yields nothing and display_ stays empty; a line "99" becomes ":99".
    spinUntil([this] { return server_.canReadLine() || server_.state() != QProcess::Running; }, 10000);
    const QString number = QString::fromUtf8(server_.readLine()).trimmed();
    if (!number.isEmpty())
        display_ = QLatin1Char(':') + number;
}

XSession::~XSession()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate(); // SIGTERM to exactly this server's pid
    if (!server_.waitForFinished(5000))
        server_.kill();
}

// Standard error and the exit code are dropped, so a tool that cannot start looks like one that
// printed nothing. A tool still running after 5 s is killed when its QProcess is destroyed.
QString XSession::run(const QString &program, const QStringList &args) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

void XSession::movePointer(int x, int y) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

void XSession::click(int x, int y) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

void XSession::key(const QString &keysym) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym});
}

void XSession::holdKey(const QString &keysym, int ms) const
{
    // One xdotool process does all three steps, and its sleep takes seconds: 250 ms becomes
    // "0.25". The hold must fit within run()'s 5 s wait, or the keyup is never sent.
    run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keysym, QStringLiteral("sleep"),
                                    QString::number(ms / 1000.0), QStringLiteral("keyup"), keysym});
}

std::optional<XSession::Window> XSession::window(const QString &title) const
{
    const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    // Escaping makes the title literal, and the closing quote and colon rule out longer titles
    // that merely start with it.
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)),
                                  QRegularExpression::MultilineOption);
    const auto found = line.match(tree);
    if (!found.hasMatch())
        return std::nullopt;
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), found.captured(1)});
    // A missing field reads as 0, so a window that closes between the two xwininfo calls gives an
    // empty geometry, not nullopt. Coordinates may be negative.
    const auto number = [&](const char *label) {
        const QRegularExpression field(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
        return field.match(info).captured(1).toInt();
    };
    Window w;
    w.id = found.captured(1);
    w.geometry = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    w.viewable = info.contains(QStringLiteral("Map State: IsViewable"));
    return w;
}

} // namespace velmora::test

namespace velmora::test {

void XSession::setBackground(const QString &color) const
{
    run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), color});
}

QImage XSession::capture(const QRect &area) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(env);
    // An area of 300 x 200 at (10, 20) is passed as "300x200+10+20".
    tool.start(QStringLiteral("/usr/bin/import"),
               {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                QStringLiteral("+repage"), QStringLiteral("png:-")});
    // Also false when the tool could not start.
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QImage::fromData(tool.readAllStandardOutput(), "PNG");
}

} // namespace velmora::test
