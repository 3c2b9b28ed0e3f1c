// Reading and watching the desktop's animation settings.
#include "platform/linux/DesktopMotion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "base/Weak.h"
#include "platform/RegularFile.h"

namespace velmora {

namespace {

// start() and each settled file change lead to readAgain(), which renews the watches, gathers the
// settings on the serial queue and emits the facts on the main thread. The askGnome_ flag belongs
// to the main thread and decides whether the next reading runs the gsettings process. GNOME's last
// answer is shared with the queued jobs, so a job still running when the object is destroyed has
// valid storage.
constexpr qint64 maxSettingsBytes = 1 << 20; // a kdeglobals with colour schemes is a few kB

QString fileText(const QString &path)
{
    // A file that cannot be read gives the same empty text as an empty file.
    const std::optional<QByteArray> bytes = readRegularFile(path, maxSettingsBytes);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

std::optional<bool> askGsettings(const QString &program)
{
    QProcess gsettings;
    gsettings.setStandardErrorFile(QProcess::nullDevice());
    gsettings.start(program, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")});
    // The second wait, after the kill, lets the child end before its QProcess is destroyed; a
    // hanging program holds the queue for about 6 s at most.
    if (!gsettings.waitForFinished(5000)) { // not installed, or hanging
        gsettings.kill();
        gsettings.waitForFinished(1000);
        return std::nullopt;
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
        return std::nullopt; // no such schema: not a GNOME-style desktop
    return settingsBoolean(QString::fromUtf8(gsettings.readAllStandardOutput()));
}

} // namespace

MotionPreference *MotionPreference::create(QObject *parent)
{
    return new DesktopMotion(DesktopMotion::Places::ofThisSession(), parent);
}

DesktopMotion::Places DesktopMotion::Places::ofThisSession()
{
    Places places;
    places.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return places;
}

DesktopMotion::DesktopMotion(Places places, QObject *parent) : MotionPreference(parent), places_(std::move(places))
{
    settle_.setSingleShot(true);
    settle_.setInterval(200);
    connect(&settle_, &QTimer::timeout, this, &DesktopMotion::readAgain);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DesktopMotion::changed);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &DesktopMotion::changed);
}

void DesktopMotion::start()
{
    askGnome_ = true;
    readAgain();
}

void DesktopMotion::changed(const QString &path)
{
    const QString dconf = places_.configHome + QStringLiteral("/dconf");
    if (path == places_.configHome || path.startsWith(dconf))
        askGnome_ = true; // dconf's database may have been written or made
    // Starting a running timer begins its 200 ms anew: events at 0, 100 and 250 ms give one
    // reading, at 450 ms.
    settle_.start();
}

void DesktopMotion::rewatch()
{
    const QString &home = places_.configHome;
    QStringList wanted;
    // Only paths that exist can be watched. The folders are listed beside their files so that a
    // file made later is noticed through its folder and joins the watch on the next pass.
    for (const QString &path : {home, home + QStringLiteral("/dconf"), home + QStringLiteral("/dconf/user"),
                                home + QStringLiteral("/kdeglobals"), home + QStringLiteral("/gtk-3.0"),
                                home + QStringLiteral("/gtk-3.0/settings.ini"), home + QStringLiteral("/gtk-4.0"),
                                home + QStringLiteral("/gtk-4.0/settings.ini")})
        if (QFileInfo::exists(path) && !watcher_.files().contains(path) && !watcher_.directories().contains(path))
            wanted << path; // a file replaced by a rename is watched again under its name
    if (!wanted.isEmpty())
        watcher_.addPaths(wanted);
}

void DesktopMotion::readAgain()
{
    // Watches come before the reading: a file written while it is being read then causes another
    // reading instead of being missed.
    rewatch();
    const bool askGnome = askGnome_;
    // Cleared before the job is queued, so a dconf change during the reading sets it again and is
    // not lost.
    askGnome_ = false;
    SerialQueue::shared("velmora.motion").async([places = places_, askGnome, gnome = gnome_, self = QPointer(this)] {
        const MotionFacts facts = gather(places, askGnome, *gnome);
        runOnMain([self, facts] {
            // The object may have been destroyed while the job ran; its facts are then dropped.
            if (self)
                emit self->read(facts);
        });
    });
}

MotionFacts DesktopMotion::gather(const Places &places, bool askGnome, std::optional<bool> &gnome)
{
    if (askGnome)
        gnome = askGsettings(places.gsettings);
    MotionFacts facts;
    facts.gnomeAnimations = gnome;
    facts.kdeDurationFactor = kdeAnimationFactor(fileText(places.configHome + QStringLiteral("/kdeglobals")));
    facts.gtk3Animations = gtkEnableAnimations(fileText(places.configHome + QStringLiteral("/gtk-3.0/settings.ini")));
    facts.gtk4Animations = gtkEnableAnimations(fileText(places.configHome + QStringLiteral("/gtk-4.0/settings.ini")));
    return facts;
}

} // namespace velmora
