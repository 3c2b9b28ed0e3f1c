// The owners of the running panel, built together by the composition root (and by the tests of
// the controller, over fake services) and connected with signals: the playback (what plays),
// Liked Songs, the panel (its windows and open state), the presenter (what the panel shows) and
// the tray with the settings window. Each holds its own state and is its only writer.
#pragma once
#include "base/Clock.h"
#include "controller/AppDelegate.h"
#include "controller/LikedSongs.h"
#include "controller/PanelPresenter.h"
#include "controller/Playback.h"
#include "controller/Services.h"
#include "controller/TrayMenu.h"
#include "core/Switches.h"

namespace velmora {

class Settings;

class Owners {
public:
    Owners(Settings &settings, Services services, const Clock &clock = Clock::system(), Switches switches = {});

    // Builds the panel and shows what plays, without starting the hover, the watchdog or any
    // watcher (the tests of the controller stop here).
    void build();
    // build, then the hover timer, the watchdog, the screens' and the system's events, and the
    // first poll.
    void launch();

    Playback playback;
    LikedSongs likes;
    AppDelegate panel;
    PanelPresenter presenter;
    TrayMenu tray;

private:
    void connectOwners(Settings &settings, const Services &services);

    Services services_;
};

} // namespace velmora
