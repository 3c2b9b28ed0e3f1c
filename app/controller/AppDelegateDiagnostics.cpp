// AppDelegate: the diagnostics. The one-line hover state (also on SIGUSR1), the PNG snapshot of
// the panel, and the first launch-time environment switches (the scripted self-tests are in
// AppDelegateSelfTests.cpp). Without the switches none of this acts.
#include "controller/AppDelegate.h"

#include <QImage>
#include <QPainter>
#include <QWindow>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "core/Prefs.h"
#include "core/StateDescription.h"
#include "platform/SignalDump.h"
#include "platform/WindowSystem.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"

namespace velmora {

namespace {
QString describeColors(const std::array<QColor, 3> &colors)
{
    QStringList parts;
    for (const QColor &c : colors)
        parts << QStringLiteral("rgba(%1, %2, %3, %4)")
                     .arg(QString::number(c.redF(), 'f', 3), QString::number(c.greenF(), 'f', 3),
                          QString::number(c.blueF(), 'f', 3), QString::number(c.alphaF(), 'f', 2));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Decimal form with at least one fractional digit (0.0, 1.0, 0.5).
QString decimal(double v)
{
    QString s = QString::number(v);
    return s.contains(QLatin1Char('.')) ? s : s + QStringLiteral(".0");
}
} // namespace

QString AppDelegate::stateLine() const
{
    const bool dragging = player && player->bar->isDragging();
    return QStringLiteral("expanded=%1 pinned=%2 dragging=%3 panelVisible=%4 panelOnScreen=%5 panelFrame=%6 "
                          "full=%7 zone=%8 mouse=%9 mode=%10 pill=%11")
        .arg(int(isExpanded))
        .arg(int(pinned))
        .arg(int(dragging))
        .arg(int(panel && panel->isVisible()))
        .arg(int(WindowSystem::isOnScreen(panel)))
        .arg(panel ? velmora::describe(panel->frame()) : velmora::describe(Rect{}), velmora::describe(geometry.fullFrame),
             velmora::describe(geometry.behindNotchRect), velmora::describe(pointerLocation()),
             panelMode == PanelMode::stack ? QStringLiteral("stack") : QStringLiteral("player"))
        .arg(int(pillStays()));
}

void AppDelegate::installStateDump()
{
    SignalDump::install([self = QPointer(this)] {
        if (self)
            logLine(QStringLiteral("Notch STATE: %1").arg(self->stateLine()));
    });
}

void AppDelegate::snapshot(const QString &path)
{
    if (!root || !panel)
        return;
    const QWindow *window = panel->windowHandle();
    const double s = window ? window->devicePixelRatio() : 2.0;
    QImage image(int(root->width() * s), int(root->height() * s), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(s, s);
        root->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    image.save(path, "PNG"); // a failed write is ignored
    logLine(QStringLiteral("tint colors: %1 tintAlpha=%2 glassAlpha=%3")
                .arg(describeColors(root->tintColors()), decimal(root->tintAlpha()), decimal(root->glassAlpha())));
    logLine(QStringLiteral("snapshot written to %1; state=%2; frame=%3; level=%4")
                .arg(path, describe(state), velmora::describe(panel->frame()), QString::number(NotchPanel::level)));
}

void AppDelegate::readLaunchSwitches()
{
    if (qEnvironmentVariable("VELMORA_SHOW") == QLatin1String("1"))
        togglePin();
    if (qEnvironmentVariable("VELMORA_STACK") == QLatin1String("1"))
        panelMode = PanelMode::stack;
    const QString snapshotPath = qEnvironmentVariable("VELMORA_SNAPSHOT");
    if (!snapshotPath.isEmpty())
        QTimer::singleShot(4000, this, [this, snapshotPath] { snapshot(snapshotPath); });
    if (qEnvironmentVariable("VELMORA_TEST_OAUTH") == QLatin1String("1"))
        QTimer::singleShot(1000, this, &AppDelegate::testSignIn);
    const QString likeID = qEnvironmentVariable("VELMORA_TEST_LIKE");
    if (!likeID.isEmpty())
        QTimer::singleShot(1000, this, [this, likeID] { testLiked(likeID); });
}

void AppDelegate::testSignIn()
{
    account->setClientID(QStringLiteral("testclient"));
    account->connect([](std::optional<QString> message) {
        logLine(QStringLiteral("oauth result: ") + message.value_or(QStringLiteral("connected")));
    });
}

void AppDelegate::testLiked(const QString &id)
{
    // Acts on the real account: likes the song, then removes it again unless it was liked before.
    const QPointer<SpotifyAccount> spotify(account);
    account->isLiked(id, [spotify, id](std::optional<bool> before) {
        logLine(QStringLiteral("test isLiked(%1) -> %2")
                    .arg(id, before ? (*before ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("nil")));
        if (!spotify)
            return;
        spotify->setLiked(id, true, [spotify, id, before](std::optional<QString> message) {
            logLine(QStringLiteral("test setLiked(true) -> %1").arg(message.value_or(QStringLiteral("ok"))));
            if (!spotify || before == true)
                return;
            spotify->setLiked(id, false, [](std::optional<QString> message) {
                logLine(QStringLiteral("test setLiked(false, restore) -> %1").arg(message.value_or(QStringLiteral("ok"))));
            });
        });
    });
}

} // namespace velmora
