// The long-lived services the owners work with: the media sources, the artwork and tab-icon
// caches, the media keys, the Spotify account, the statistics, the desktop's animation settings
// and the display backend. The composition root builds the platform's; a test builds the pieces
// it fakes and takes the platform's for the rest.
#pragma once

class QObject;

namespace velmora {

class ArtworkCache;
class DisplayBackend;
class MediaKeys;
class MediaSources;
class MotionPreference;
class Settings;
class SpotifyAccount;
class StatsRefresher;
class TabIcons;

struct Services {
    MediaSources *sources = nullptr;
    ArtworkCache *art = nullptr;
    TabIcons *tabIcons = nullptr;
    MediaKeys *mediaKeys = nullptr;
    SpotifyAccount *account = nullptr;
    StatsRefresher *stats = nullptr;
    MotionPreference *motion = nullptr; // the desktop's animation settings; read once started
    DisplayBackend *display = nullptr;  // the route's, chosen at start: always given, never made here

    // `given` with every missing service made the platform's way (on the system clock), owned by
    // `owner`, which must outlive every user of them. The display is `given`'s as it is.
    static Services complete(Services given, Settings &settings, QObject *owner);
};

} // namespace velmora
