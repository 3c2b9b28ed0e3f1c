// Diagnostics: the launch switches, the state dump and the snapshot (the scripted self-tests are
// in DiagnosticsSelfTests.cpp).
#include "controller/Diagnostics.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "account/SpotifyAccount.h"
#include "base/Log.h"
#include "controller/Owners.h"
#include "controller/Playback.h"
#include "core/SiteAddress.h"
#include "core/StateDescription.h"
#include "platform/SignalDump.h"
#include "sources/TabIcons.h"
#include "views/MainMenu.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"
#include "views/settings/SettingsWindow.h"

namespace velmora {

namespace {
// Channels are printed as fractions of 1, the colours with three decimals and alpha with two, so
// opaque red reads rgba(1.000, 0.000, 0.000, 1.00). The three entries share one pair of square
// brackets.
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
    // QString::number drops an empty fraction: 1.0 arrives as "1" and gets ".0" appended, while
    // 0.5 already has its point and passes unchanged.
    QString s = QString::number(v);
    return s.contains(QLatin1Char('.')) ? s : s + QStringLiteral(".0");
}
} // namespace

// The owners, the playback and the clock are held by reference and must outlive this object. The
// switches are moved into a const member, so what was read at launch stays fixed.
Diagnostics::Diagnostics(Owners &owners, Services services, Switches switches, const Clock &clock, QObject *parent)
    : QObject(parent), owners_(owners), playback_(owners.playback), services_(services), switches_(std::move(switches)), clock_(clock)
{
}

// Each reader either acts at once or arms single-shot timers that have this object as context, so
// destroying it cancels the steps still waiting. The launch switches pin the panel and set its
// mode directly, which is why the panel must exist first.
void Diagnostics::start()
{
    installStateDump();
    readLaunchSwitches();
    readSelfTestSwitches();
    readLateSwitches();
}

void Diagnostics::installStateDump()
{
    // The handler is handed over to SignalDump and does not keep this object alive; the QPointer
    // makes a dump after its destruction do nothing.
    SignalDump::install([self = QPointer(this)] {
        if (self)
            logLine(QStringLiteral("Notch STATE: %1").arg(self->owners_.panel.stateLine()));
    });
}

void Diagnostics::snapshot(const QString &path)
{
    // The root view supplies the drawing, the panel the scale and the logged frame; without either
    // no file is written.
    if (!owners_.panel.root() || !owners_.panel.panel())
        return;
    // A widget has no window handle before its native window exists; a scale of 2.0 is assumed
    // then. At 2.0 a root of 400 by 200 gives an image of 800 by 400 pixels.
    const QWindow *window = owners_.panel.panel()->windowHandle();
    const double s = window ? window->devicePixelRatio() : 2.0;
    QImage image(int(owners_.panel.root()->width() * s), int(owners_.panel.root()->height() * s), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared first; whatever the views leave
    // unpainted stays transparent in the PNG.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.scale(s, s);
        // With DrawChildren alone the root's window background is left out, which keeps the
        // transparent fill visible around the panel.
        owners_.panel.root()->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    image.save(path, "PNG"); // a failed write is ignored
    logLine(QStringLiteral("tint colors: %1 tintAlpha=%2 glassAlpha=%3")
                .arg(describeColors(owners_.panel.root()->tintColors()), decimal(owners_.panel.root()->tintAlpha()), decimal(owners_.panel.root()->glassAlpha())));
    // settingsIfCreated keeps the snapshot from creating the window itself. The suffix goes after
    // the whole path, so a.png is joined by a.png-settings.png.
    if (owners_.tray.settingsIfCreated() && owners_.tray.settingsIfCreated()->isVisible()) // a failed write is ignored
        owners_.tray.settingsIfCreated()->window()->grab().save(path + QStringLiteral("-settings.png"), "PNG");
    logLine(QStringLiteral("snapshot written to %1; state=%2; frame=%3; level=%4")
                .arg(path, describe(playback_.state()), velmora::describe(owners_.panel.panel()->frame()), QString::number(NotchPanel::level)));
}

void Diagnostics::readLaunchSwitches()
{
    if (switches_.noPush)
        playback_.setPushEnabled(false);
    // Both delays get the same value, so a switch of 30 sets 30 for either.
    if (switches_.pollSeconds)
        playback_.setPollDelays(*switches_.pollSeconds, *switches_.pollSeconds);
    if (switches_.showPinned)
        owners_.panel.togglePin();
    if (switches_.startInStack)
        owners_.presenter.setPanelMode(PanelMode::stack);
    // "1" opens the window without naming a section, "spotify" opens it at that card, and other
    // values open nothing.
    const QString &settingsSection = switches_.settingsSection;
    if (settingsSection == QLatin1String("1"))
        owners_.tray.openSettings();
    else if (settingsSection == QLatin1String("spotify"))
        owners_.tray.openSettings(settingsSection);
    // The wait returns to the event loop, so a settings window opened just above can be on screen
    // and land in the second picture. The path is copied into the lambda.
    if (const QString &path = switches_.snapshotPath; !path.isEmpty())
        QTimer::singleShot(4000, this, [this, path] { snapshot(path); });
    if (switches_.testOAuth)
        QTimer::singleShot(1000, this, &Diagnostics::testSignIn);
    if (const QString &likeID = switches_.testLike; !likeID.isEmpty())
        QTimer::singleShot(1000, this, [this, likeID] { testLiked(likeID); });
    // Exactly one letter is accepted, so "ab" and "1" are ignored.
    if (const QString &key = switches_.testKey; key.size() == 1 && key.at(0).isLetter())
        QTimer::singleShot(2000, this, [this, key] { testMenuKey(key.toLower()); });
    // Called without a timer because the test does its own waiting between asking and reading.
    if (!switches_.testTab.isEmpty())
        testTabIcon(switches_.testTab, switches_.testTabPng);
}

void Diagnostics::testSignIn()
{
    // Replaces the account's client ID with a fixed test value before connecting; it is not put
    // back here.
    services_.account->setClientID(QStringLiteral("testclient"));
    services_.account->connect([](std::optional<QString> message) {
        logLine(QStringLiteral("oauth result: ") + message.value_or(QStringLiteral("connected")));
    });
}

void Diagnostics::testLiked(const QString &id)
{
    // Acts on the real account: likes the song, then removes it again unless it was liked before.
    const QPointer<SpotifyAccount> spotify(services_.account);
    // Each request starts inside the reply to the one before, which keeps the order look up, like,
    // remove. The account is checked again in each reply because it may be gone by then.
    services_.account->isLiked(id, [spotify, id](std::optional<bool> before) {
        logLine(QStringLiteral("test isLiked(%1) -> %2")
                    .arg(id, before ? (*before ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("nil")));
        if (!spotify)
            return;
        spotify->setLiked(id, true, [spotify, id, before](std::optional<QString> message) {
            logLine(QStringLiteral("test setLiked(true) -> %1").arg(message.value_or(QStringLiteral("ok"))));
            // Only a definite "liked before" keeps the song. An unknown earlier state goes on to
            // the removal just as "not liked" does, and so does a failed like, whose message is
            // only logged.
            if (!spotify || before == true)
                return;
            spotify->setLiked(id, false, [](std::optional<QString> message) {
                logLine(QStringLiteral("test setLiked(false, restore) -> %1").arg(message.value_or(QStringLiteral("ok"))));
            });
        });
    });
}

void Diagnostics::readLateSwitches()
{
    if (switches_.testPaste)
        QTimer::singleShot(2000, this, &Diagnostics::testPaste);
}

void Diagnostics::testMenuKey(const QString &letter)
{
    // Ctrl stands for the Command key of the menus here. The key goes to the active window, so
    // it is sent once the window server has made the settings window active (1 s at most).
    owners_.tray.settingsWindow()->show();
    // Parented to this object, so the polling ends with it even if the window never becomes
    // active.
    auto *wait = new QTimer(this);
    const double since = clock_.now();
    connect(wait, &QTimer::timeout, this, [this, wait, since, letter] {
        // Polls until the window is active or a second has passed; after the timeout the key is
        // sent anyway, and the log shows what came of it.
        if (!owners_.tray.settingsWindow()->window()->isActiveWindow() && clock_.now() - since < 1.0)
            return;
        // This runs inside the timer's own timeout signal, so the timer is released later rather
        // than deleted under its caller.
        wait->deleteLater();
        const MainMenu *menu = MainMenu::instance();
        // Without a menu the key counts as not handled. The letter w becomes Ctrl+W here.
        const bool handled = menu && menu->performKeyEquivalent(QKeySequence(QStringLiteral("Ctrl+") + letter.toUpper()));
        // The window is read 1.5 s after the key, so that a close or minimise it triggered has had
        // time to show in the flags.
        QTimer::singleShot(1500, this, [this, letter, handled] {
            const QWidget *w = owners_.tray.settingsWindow()->window();
            logLine(QStringLiteral("TESTKEY cmd+%1 handled=%2 visible=%3 miniaturized=%4")
                        .arg(letter)
                        .arg(int(handled))
                        .arg(int(w->isVisible()))
                        .arg(int(w->isMinimized())));
        });
    });
    wait->start(20);
}

void Diagnostics::testPaste()
{
    // The paste path of the Spotify card: the Paste button, then the menu's Paste into the field.
    SettingsWindowController *s = owners_.tray.settingsWindow();
    s->show(SettingsWindowController::Section::spotify);
    // The button's path runs first and is logged with focus and cursor, before the lines below
    // change both.
    s->pasteClientID();
    QLineEdit *field = s->window()->clientField;
    logLine(QStringLiteral("PASTETEST pasteClientID -> field='%1' focused=%2 cursor=%3")
                .arg(field->text())
                .arg(int(field->hasFocus()))
                .arg(field->cursorPosition()));
    // Focus directs the menu's paste to this field, and selecting everything makes it replace the
    // first paste instead of adding to it.
    field->setFocus();
    field->selectAll();
    const MainMenu *menu = MainMenu::instance();
    const bool handled = menu && menu->performKeyEquivalent(QKeySequence(Qt::CTRL | Qt::Key_V));
    logLine(QStringLiteral("PASTETEST menu paste -> field='%1' handled=%2").arg(field->text()).arg(int(handled)));
}

void Diagnostics::testTabIcon(const QString &text, const QString &pngPath)
{
    Track t;
    t.source = MediaSource::system;
    t.appID = QStringLiteral("com.google.Chrome");
    t.name = text;
    t.id = QStringLiteral("test|") + text;
    t.isPlaying = true;
    t.url = pageAddress(text); // a page address is what the look-up reads here, as players publish it
    // The first call only sets the look-up going and its result is dropped; the same track is
    // asked about again 8 s later, when the answer is logged.
    services_.tabIcons->icon(t);
    QTimer::singleShot(8000, this, [this, t, pngPath] {
        const QImage icon = services_.tabIcons->icon(t);
        if (!icon.isNull() && !pngPath.isEmpty())
            icon.save(pngPath, "PNG"); // a failed write is ignored
        // The size is logged in points: an icon 32 pixels wide with a ratio of 2 reads 16pt.
        const QString size = icon.isNull() ? QStringLiteral("none")
                                           : QString::number(int(icon.width() / icon.devicePixelRatio())) + QStringLiteral("pt");
        logLine(QStringLiteral("TABTEST site=%1 icon=%2").arg(services_.tabIcons->siteName(t).value_or(QStringLiteral("not found")), size));
    });
}

} // namespace velmora
