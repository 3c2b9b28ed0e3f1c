// What the panel shows: turns Playback's state into the views' content (the player or a message,
// the artwork with its tint and the pill's thumbnail, the sound bars, the like button, the strip
// of players and the media stack, the right side's statistics or launcher), and wires the views'
// controls to the playback commands. Owns the choice between the player and the stack. Writes
// nothing of the panel's open state: it follows `AppDelegate::opened` and `closed`.
#pragma once
#include <QHash>
#include <QImage>
#include <QObject>
#include <QTimer>

#include "base/Clock.h"
#include "controller/Services.h"
#include "core/Media.h"
#include "core/PanelMode.h"
#include "core/Switches.h"

namespace velmora {

class AppDelegate;
class LikedSongs;
class Playback;
class Settings;
struct SystemSnapshot;

class PanelPresenter : public QObject {
    Q_OBJECT
public:
    PanelPresenter(Settings &settings, Playback &playback, LikedSongs &likes, AppDelegate &panel, Services services,
                   const Clock &clock = Clock::system(), Switches switches = {}, QObject *parent = nullptr);

    // Wires the panel's controls and shows what plays (once the panel is built).
    void attach();
    void render();
    // The strip of players and the media stack, and the panel's height for them.
    void updateStripAndStack();

    // The player strip's choices: one player, or "All media", the stack of every player.
    void showPlayer(const QString &playerID);
    void showStack();
    PanelMode panelMode() const { return panelMode_; }
    // Chooses the player or the stack for the next render.
    void setPanelMode(PanelMode mode) { panelMode_ = mode; }

    // The like button: adds the shown Spotify song to Liked Songs or takes it out; without a
    // connected account, asks for the Spotify card.
    void toggleLiked();
    // One statistics sample for the right side, off the main thread.
    void refreshStats();

    // The panel opened, or closed over `closeSeconds`.
    void panelOpened();
    void panelClosed(double closeSeconds);
    void showSnapshot(const SystemSnapshot &snapshot);
    void showLiked(const QString &key, bool liked);

signals:
    // The views show the state anew (the pill and the hover's zone follow what is shown).
    void rendered();
    // A control asked for the settings window, at `section` ("spotify": the Spotify card).
    void settingsWanted(const QString &section);

private:
    void settingsChanged(const QStringList &keys);
    void wirePlayerCommands();
    void wireViewCallbacks();
    void installLookups();
    void applyRightSide();
    void positionTick();
    // Wakes the tick when the open player's time or bar next changes by itself.
    void scheduleTick(const Track &shown, double position);
    void refreshLiked(const Track &t);
    void showArtwork(const QImage &image);
    bool fillTestStrip();
    void requestStackImages(const QList<Track> &all);
    // The stack rows' covers known at once, by track key.
    QHash<QString, QImage> stackImages(const QList<Track> &all) const;

    Settings &settings_;
    Playback &playback_;
    LikedSongs &likes_;
    AppDelegate &panel_;
    Services services_;
    const Clock &clock_;
    const Switches switches_;
    PanelMode panelMode_ = PanelMode::player;
    // The position tick only moves the open player's time, and wakes only when that shows; the
    // statistics are sampled every 2 s. Both run while the panel is open only, so a closed panel
    // costs no wake-ups.
    QTimer tickTimer_;
    QTimer statsTimer_;
};

} // namespace velmora
