// The platform's services, each made only where none was given.
#include "controller/Services.h"

#include "account/SpotifyAccount.h"
#include "controller/StatsRefresher.h"
#include "core/Settings.h"
#include "core/SiteAddress.h"
#include "platform/MediaKeyTap.h"
#include "platform/MotionPreference.h"
#include "platform/SecretStore.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaKeys.h"
#include "sources/MediaSources.h"
#include "sources/TabIcons.h"

namespace velmora {

// Works on a copy of the given pointers and fills only the null ones, so a fake for one service
// can stand beside the platform's for the rest. A given service keeps the parent it came with.
Services Services::complete(Services given, Settings &settings, QObject *owner)
{
    Services s = given;
    if (!s.sources)
        s.sources = new MediaSources(owner);
    if (!s.art)
        s.art = new ArtworkCache(owner);
    if (!s.tabIcons) {
        TabIcons::Options options;
        // Captures the address of the settings, so the favicon base is read at each call and a
        // later change to it counts. The settings must therefore outlive the tab icons.
        options.candidates = [settings = &settings](const QString &host) {
            return faviconCandidates(host, settings->value(Settings::faviconServiceBase).toString());
        };
        s.tabIcons = new TabIcons(options, owner);
    }
    if (!s.mediaKeys)
        s.mediaKeys = new MediaKeys(MediaKeyTap::create(), owner);
    if (!s.account)
        s.account = new SpotifyAccount(settings, SecretStore::create(), Clock::system(), owner);
    if (!s.stats) {
        s.stats = new StatsRefresher(settings);
        // The constructor is handed no parent, so ownership passes to the owner here.
        s.stats->setParent(owner);
    }
    if (!s.motion)
        s.motion = MotionPreference::create(owner);
    return s;
}

} // namespace velmora
