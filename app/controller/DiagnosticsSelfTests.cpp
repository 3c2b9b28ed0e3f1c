// Diagnostics: the scripted self-tests of the sources, the media keys and the panel's hit
// testing, writing their findings to the log. They act on the real players.
#include "controller/Diagnostics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "base/Log.h"
#include "controller/Owners.h"
#include "controller/Playback.h"
#include "core/StateDescription.h"
#include "sources/MediaSources.h"
#include "views/ArtworkView.h"
#include "views/MarqueeLabel.h"
#include "views/NotchPanel.h"
#include "views/PlayerView.h"
#include "views/RootView.h"
#include "views/TextLabel.h"

namespace velmora {

namespace {
// The bundle identifier of the application that plays a track.
QString playingApp(const Track &t)
{
    // Three sources stand for one fixed application each, while a system track carries the
    // identifier of its own player. With no default case, the compiler can warn when a new source
    // is added.
    switch (t.source) {
    case MediaSource::spotify: return QStringLiteral("com.spotify.client");
    case MediaSource::chrome: return QStringLiteral("com.google.Chrome");
    case MediaSource::safari: return QStringLiteral("com.apple.Safari");
    case MediaSource::system: return t.appID;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// A view's class name without the namespace ("ArtworkView").
QString className(const QObject *o)
{
    if (!o)
        return QStringLiteral("nil");
    // typeid of the dereferenced pointer gives the object's real class even where that class lacks
    // Q_OBJECT; metaObject would then name a base class. The demangled text is allocated with
    // malloc, so the unique_ptr releases it with std::free.
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status),
                                                     &std::free);
    // When demangling fails, the meta-object's name is the fallback.
    QString text = status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(o->metaObject()->className());
    // Takes the part after the last "::", so velmora::ArtworkView becomes ArtworkView; a name
    // without a namespace is kept whole.
    return text.section(QStringLiteral("::"), -1);
}
} // namespace

// The blocks are independent and several can run in one launch, their timers interleaving. Apart
// from the tab scan, which starts at once, everything here is only scheduled.
void Diagnostics::readSelfTestSwitches()
{
    // The lambda takes its own copy of the string, although this is a reference.
    const QString &stuck = switches_.testStuck;
    if (!stuck.isEmpty())
        QTimer::singleShot(3000, this, [this, stuck] { owners_.panel.forceStuck(stuck); });
    if (switches_.testStall)
        QTimer::singleShot(3000, this, [this] {
            logLine(QStringLiteral("TEST: stopping the hover timer"));
            owners_.panel.stopHoverTimer(); // the watchdog must start it again
        });

    if (switches_.testTabs) {
        QElapsedTimer took;
        took.start();
        // The callback captures no pointer to this object, so a late answer can still be logged
        // after it is gone. The copied timer keeps its start time.
        services_.sources->scanTabs(MediaSource::chrome, [took](const BrowserResult &result) {
            logLine(QStringLiteral("TABSCAN took %1 s, problem=%2, %3 tab(s) with media")
                        .arg(double(took.elapsed()) / 1000, 0, 'f', 1)
                        .arg(result.problem ? describe(*result.problem) : QStringLiteral("none"))
                        .arg(result.tracks.size()));
            for (const Track &t : result.tracks) {
                // Only the host of the address is logged, with "?" for an address that has none.
                const QString host = QUrl(t.url).host();
                logLine(QStringLiteral("TABSCAN  - %1 | %2 | %3 | playing=%4 %5/%6 s | art=%7")
                            .arg(host.isEmpty() ? QStringLiteral("?") : host, t.name, t.artist)
                            .arg(int(t.isPlaying))
                            .arg(t.position, 0, 'f', 0)
                            .arg(t.duration, 0, 'f', 0)
                            .arg(t.artworkURLs.size()));
            }
        });
    }
    // Six runs 700 ms apart, the first at 3000 ms and the last at 6500 ms. A slow fetch can
    // overlap the next one, which is why each run carries its own number and timer.
    if (switches_.testSpeed)
        for (int run = 0; run < 6; ++run)
            QTimer::singleShot(3000 + 700 * run, this, [this, run] {
                // An unset fetch function is skipped, since calling it would fail.
                const Playback::Fetch &fetch = playback_.fetch();
                if (!fetch)
                    return;
                // Shared ownership keeps the timer alive after this lambda has returned, until the
                // fetch answers.
                auto took = std::make_shared<QElapsedTimer>();
                took->start();
                fetch([run, took](PlayerState s) {
                    // A track is logged as source and name; any other state gets its general
                    // description.
                    const QString shown = s.isTrack() ? rawValue(s.track().source) + QLatin1Char(' ') + s.track().name
                                                      : describe(s);
                    logLine(QStringLiteral("SPEEDTEST refresh %1 took %2 ms -> %3")
                                .arg(run)
                                .arg(double(took->nsecsElapsed()) / 1e6, 0, 'f', 0)
                                .arg(shown));
                });
            });

    // Picking the system source's first track, as the user would in the strip.
    const auto pickSystemPlayer = [this] {
        // Without a system track the loop ends with nothing picked, and the later steps run on
        // whatever is showing.
        for (const Track &t : services_.sources->allTracks())
            if (t.source == MediaSource::system) {
                owners_.presenter.showPlayer(t.playerID());
                return;
            }
    };
    // Takes seconds, so 6.5 becomes 6500 ms; all times count from the reading of the switches, not
    // from the previous step.
    const auto at = [this](double seconds, std::function<void()> step) {
        QTimer::singleShot(int(seconds * 1000), this, std::move(step));
    };
    // Each question comes 2 s after its player was picked, at 6 s for the pick at 4 s and at 8.5 s
    // for the one at 6.5 s, which leaves the switch time to take effect.
    if (switches_.testKeys) {
        at(4, pickSystemPlayer);
        at(6, [this] { ask(QStringLiteral("test player selected")); });
        at(6.5, [this] { owners_.presenter.showPlayer(QStringLiteral("spotify")); });
        at(8.5, [this] { ask(QStringLiteral("Spotify selected")); });
    }
    if (switches_.testSystem) {
        // The source is checked when the step runs, so that a failed pick does not pause some
        // other player.
        const auto toggle = [this] {
            if (playback_.state().isTrack() && playback_.state().track().source == MediaSource::system)
                playback_.playPause();
            else
                logLine(QStringLiteral("SYSTEST skip toggle: not the test player"));
        };
        // Steps and actions are matched by index, so both arrays must keep the same length and
        // order; the loop takes its bound from this one. An extra step without an action would
        // read past the end of the other.
        const std::pair<double, QString> steps[] = {
            {4, QStringLiteral("start")},   {4.2, QStringLiteral("pick test player")},
            {5.5, QStringLiteral("toggle")}, {7.5, QStringLiteral("toggle again")},
            {10, QStringLiteral("next")},   {11, QStringLiteral("seek")},
            {13, QStringLiteral("switch")}, {15.5, QStringLiteral("stack")},
            {18, QStringLiteral("end")},
        };
        // The empty actions belong to "start" and "end", which only log the state.
        const std::function<void()> actions[] = {
            [] {},
            pickSystemPlayer,
            toggle,
            toggle,
            [this] { playback_.nextTrack(); },
            [this] { playback_.seek(50); },
            [this] { owners_.presenter.showPlayer(QStringLiteral("spotify")); },
            [this] { owners_.presenter.showStack(); },
            [] {},
        };
        for (size_t i = 0; i < std::size(steps); ++i) {
            const auto &[when, label] = steps[i];
            // The action is copied into the timer's function, because both arrays are gone once
            // this function returns.
            at(when, actions[i]);
            // The state is read 1.6 s after the action, so "next" at 10 s is logged at 11.6 s,
            // when the seek at 11 s has already been sent. The label is copied for the same reason
            // as the action.
            at(when + 1.6, [this, label = label] { dump(label); });
        }
    }
    if (switches_.testClick)
        at(3, [this] {
            const std::pair<const char *, QWidget *> views[] = {
                {"artwork", owners_.panel.player()->artwork}, {"title", owners_.panel.player()->title}, {"subtitle", owners_.panel.player()->subtitle}};
            for (const auto &[name, view] : views) {
                // The centre goes through global coordinates, which works however deeply the view
                // is nested, and ends in the root's own system, as childAt expects. A result other
                // than the named view means something else takes the click there.
                const QPoint centre = owners_.panel.root()->mapFromGlobal(view->mapToGlobal(view->rect().center()));
                logLine(QStringLiteral("hitTest %1 -> %2").arg(QLatin1String(name), className(owners_.panel.root()->childAt(centre))));
            }
            const QPoint centre = owners_.panel.root()->mapFromGlobal(owners_.panel.player()->artwork->mapToGlobal(owners_.panel.player()->artwork->rect().center()));
            // The press goes to whatever lies under the artwork's centre, not to the artwork by
            // name, so an overlay would receive it instead.
            if (QWidget *target = owners_.panel.root()->childAt(centre)) {
                const QPointF local = target->mapFrom(owners_.panel.root(), centre);
                // sendEvent delivers synchronously, so the event can live on the stack. Only a
                // press is sent, with no release after it.
                QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &press);
            }
        });
}

void Diagnostics::dump(const QString &label)
{
    // Without a track there is no position or artwork to report, so a short line with the state
    // replaces the full one.
    if (!playback_.state().isTrack()) {
        logLine(QStringLiteral("SYSTEST %1: state %2").arg(label, describe(playback_.state())));
        return;
    }
    const Track &t = playback_.state().track();
    QStringList ids;
    for (const Track &other : services_.sources->allTracks())
        ids << other.playerID();
    // Collects the player IDs of all tracks, the panel's mode, the strip's selection and the
    // panel's height into one text for the end of the line.
    const QString others = ids.join(QLatin1Char(',')) + QStringLiteral(" mode=") +
                           (owners_.presenter.panelMode() == PanelMode::stack ? QStringLiteral("stack") : QStringLiteral("player")) +
                           QStringLiteral(" strip=") + owners_.panel.player()->strip->selected() +
                           QStringLiteral(" panelH=%1").arg(owners_.panel.panel()->frame().height, 0, 'f', 0);
    logLine(QStringLiteral("SYSTEST %1: showing %2 '%3' by %4 app=%5 playing=%6 pos=%7/%8 art=%9; others=%10")
                .arg(label, rawValue(t.source), t.name, t.artist, playingApp(t))
                .arg(int(t.isPlaying))
                .arg(t.position, 0, 'f', 0)
                .arg(t.duration, 0, 'f', 0)
                .arg(int(!owners_.panel.player()->artwork->image().isNull()))
                .arg(others));
}

void Diagnostics::ask(const QString &label)
{
    // Stays "-" when no track is showing.
    QString shown = QStringLiteral("-");
    if (playback_.state().isTrack()) {
        const Track &t = playback_.state().track();
        switch (t.source) {
        case MediaSource::spotify: shown = QStringLiteral("spotify"); break;
        case MediaSource::chrome:
        case MediaSource::safari: shown = rawValue(t.source) + QLatin1Char(':') + t.id; break;
        case MediaSource::system: shown = QStringLiteral("system:") + t.appID; break;
        }
    }
    QString nowPlaying = QStringLiteral("unknown");
    // A non-empty parent takes precedence over the bundle; if neither is set, or nothing has been
    // reported yet, the log says "unknown".
    if (const auto &latest = services_.sources->system().latest()) {
        if (latest->parent && !latest->parent->isEmpty())
            nowPlaying = *latest->parent;
        else if (!latest->bundle.isEmpty())
            nowPlaying = latest->bundle;
    }
    // This goes through playback's own media-key entry, so it is no dry run. What the notch shows
    // and what is now playing are read beforehand, so the line describes the state the key met.
    const bool handled = playback_.mediaKey(MediaKey::playPause);
    logLine(QStringLiteral("KEYTEST %1: notch shows %2, macOS Now Playing = %3 -> handled by Velmora: %4")
                .arg(label, shown, nowPlaying)
                .arg(int(handled)));
}

} // namespace velmora
