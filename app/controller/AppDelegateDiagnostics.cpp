// AppDelegate: the diagnostics. The one-line hover state (also on SIGUSR1), the PNG snapshot of
// the panel, and the first launch-time environment switches (the scripted self-tests are in
// AppDelegateSelfTests.cpp). Without the switches none of this acts.
#include "controller/AppDelegate.h"

#include <QImage>
#include <QPainter>
#include <QWindow>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/Playback.h"
#include "core/Settings.h"
#include "core/SiteAddress.h"
#include "core/StateDescription.h"
#include "platform/SignalDump.h"
#include "platform/WindowSystem.h"
#include "sources/TabIcons.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/MainMenu.h"
#include "views/RootView.h"
#include "views/settings/SettingsWindow.h"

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
    const bool dragging = player_ && player_->bar->isDragging();
    return QStringLiteral("expanded=%1 pinned=%2 dragging=%3 panelVisible=%4 panelOnScreen=%5 panelFrame=%6 "
                          "full=%7 zone=%8 mouse=%9 mode=%10 pill=%11")
        .arg(int(isExpanded_))
        .arg(int(pinned_))
        .arg(int(dragging))
        .arg(int(panel_ && panel_->isVisible()))
        .arg(int(WindowSystem::isOnScreen(panel_)))
        .arg(panel_ ? velmora::describe(panel_->frame()) : velmora::describe(Rect{}), velmora::describe(geometry_.fullFrame),
             velmora::describe(geometry_.behindNotchRect), velmora::describe(pointerLocation()),
             panelMode_ == PanelMode::stack ? QStringLiteral("stack") : QStringLiteral("player"))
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
    if (!root_ || !panel_)
        return;
    const QWindow *window = panel_->windowHandle();
    const double s = window ? window->devicePixelRatio() : 2.0;
    QImage image(int(root_->width() * s), int(root_->height() * s), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(s, s);
        root_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    image.save(path, "PNG"); // a failed write is ignored
    logLine(QStringLiteral("tint colors: %1 tintAlpha=%2 glassAlpha=%3")
                .arg(describeColors(root_->tintColors()), decimal(root_->tintAlpha()), decimal(root_->glassAlpha())));
    if (settingsWindow_ && settingsWindow_->isVisible()) // a failed write is ignored
        settingsWindow_->window()->grab().save(path + QStringLiteral("-settings.png"), "PNG");
    logLine(QStringLiteral("snapshot written to %1; state=%2; frame=%3; level=%4")
                .arg(path, describe(playback_->state()), velmora::describe(panel_->frame()), QString::number(NotchPanel::level)));
}

void AppDelegate::readLaunchSwitches()
{
    if (qEnvironmentVariable("VELMORA_SHOW") == QLatin1String("1"))
        togglePin();
    if (qEnvironmentVariable("VELMORA_STACK") == QLatin1String("1"))
        panelMode_ = PanelMode::stack;
    const QString settingsSection = qEnvironmentVariable("VELMORA_SETTINGS");
    if (settingsSection == QLatin1String("1"))
        openSettings();
    else if (settingsSection == QLatin1String("spotify"))
        openSettings(settingsSection);
    const QString snapshotPath = qEnvironmentVariable("VELMORA_SNAPSHOT");
    if (!snapshotPath.isEmpty())
        QTimer::singleShot(4000, this, [this, snapshotPath] { snapshot(snapshotPath); });
    if (qEnvironmentVariable("VELMORA_TEST_OAUTH") == QLatin1String("1"))
        QTimer::singleShot(1000, this, &AppDelegate::testSignIn);
    const QString likeID = qEnvironmentVariable("VELMORA_TEST_LIKE");
    if (!likeID.isEmpty())
        QTimer::singleShot(1000, this, [this, likeID] { testLiked(likeID); });
    const QString testKey = qEnvironmentVariable("VELMORA_TEST_KEY");
    if (testKey.size() == 1 && testKey.at(0).isLetter())
        QTimer::singleShot(2000, this, [this, testKey] { testMenuKey(testKey.toLower()); });
    const QString tabText = qEnvironmentVariable("VELMORA_TEST_TAB");
    if (!tabText.isEmpty())
        testTabIcon(tabText, qEnvironmentVariable("VELMORA_TEST_TAB_PNG"));
}

void AppDelegate::testSignIn()
{
    account_->setClientID(QStringLiteral("testclient"));
    account_->connect([](std::optional<QString> message) {
        logLine(QStringLiteral("oauth result: ") + message.value_or(QStringLiteral("connected")));
    });
}

void AppDelegate::testLiked(const QString &id)
{
    // Acts on the real account: likes the song, then removes it again unless it was liked before.
    const QPointer<SpotifyAccount> spotify(account_);
    account_->isLiked(id, [spotify, id](std::optional<bool> before) {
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

void AppDelegate::readLateSwitches()
{
    if (qEnvironmentVariable("VELMORA_TEST_PASTE") == QLatin1String("1"))
        QTimer::singleShot(2000, this, &AppDelegate::testPaste);
}

void AppDelegate::testMenuKey(const QString &letter)
{
    // Ctrl stands for the Command key of the menus here. The key goes to the active window, so
    // it is sent once the window server has made the settings window active (1 s at most).
    settingsWindow()->show();
    auto *wait = new QTimer(this);
    const double since = clock_.now();
    connect(wait, &QTimer::timeout, this, [this, wait, since, letter] {
        if (!settingsWindow()->window()->isActiveWindow() && clock_.now() - since < 1.0)
            return;
        wait->deleteLater();
        const MainMenu *menu = MainMenu::instance();
        const bool handled = menu && menu->performKeyEquivalent(QKeySequence(QStringLiteral("Ctrl+") + letter.toUpper()));
        QTimer::singleShot(1500, this, [this, letter, handled] {
            const QWidget *w = settingsWindow()->window();
            logLine(QStringLiteral("TESTKEY cmd+%1 handled=%2 visible=%3 miniaturized=%4")
                        .arg(letter)
                        .arg(int(handled))
                        .arg(int(w->isVisible()))
                        .arg(int(w->isMinimized())));
        });
    });
    wait->start(20);
}

void AppDelegate::testPaste()
{
    // The paste path of the Spotify card: the Paste button, then the menu's Paste into the field.
    SettingsWindowController *s = settingsWindow();
    s->show(SettingsWindowController::Section::spotify);
    s->pasteClientID();
    QLineEdit *field = s->window()->clientField;
    logLine(QStringLiteral("PASTETEST pasteClientID -> field='%1' focused=%2 cursor=%3")
                .arg(field->text())
                .arg(int(field->hasFocus()))
                .arg(field->cursorPosition()));
    field->setFocus();
    field->selectAll();
    const MainMenu *menu = MainMenu::instance();
    const bool handled = menu && menu->performKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_V));
    logLine(QStringLiteral("PASTETEST menu paste -> field='%1' handled=%2").arg(field->text()).arg(int(handled)));
}

void AppDelegate::testTabIcon(const QString &text, const QString &pngPath)
{
    Track t;
    t.source = MediaSource::system;
    t.appID = QStringLiteral("com.google.Chrome");
    t.name = text;
    t.id = QStringLiteral("test|") + text;
    t.isPlaying = true;
    t.url = pageAddress(text); // a page address is what the look-up reads here, as players publish it
    tabIcons_->icon(t);
    QTimer::singleShot(8000, this, [this, t, pngPath] {
        const QImage icon = tabIcons_->icon(t);
        if (!icon.isNull() && !pngPath.isEmpty())
            icon.save(pngPath, "PNG"); // a failed write is ignored
        const QString size = icon.isNull() ? QStringLiteral("none")
                                           : QString::number(int(icon.width() / icon.devicePixelRatio())) + QStringLiteral("pt");
        logLine(QStringLiteral("TABTEST site=%1 icon=%2").arg(tabIcons_->siteName(t).value_or(QStringLiteral("not found")), size));
    });
}

} // namespace velmora
