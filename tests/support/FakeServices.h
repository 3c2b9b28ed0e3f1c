// Every service the controller is handed, made of fakes: players that answer what a test sets
// (no session bus, no perl), a media-key tap that grabs nothing, a keyring in memory, no
// favicon downloads and desktop animation settings that a test sets; a test that still reaches for
// D-Bus fails. A test sets a slot of `given` to use its own object there instead.
#pragma once
#include <QObject>
#include <memory>

#include "support/FakeReaders.h"
#include "account/SpotifyAccount.h"
#include "controller/Services.h"
#include "controller/StatsRefresher.h"
#include "platform/MediaKeyTap.h"
#include "platform/MotionPreference.h"
#include "sources/ArtworkCache.h"
#include "sources/MediaKeys.h"
#include "sources/MediaSources.h"
#include "sources/TabIcons.h"
#include "support/MemorySecretStore.h"
#include "support/UnreachableBus.h"
#include <gtest/gtest.h>

namespace velmora::test {

// A tap that hears no key and holds none.
class SilentKeyTap : public MediaKeyTap {
public:
    bool start(Listener) override { return listening_ = true; }
    void stop() override { listening_ = false; }
    bool isListening() const override { return listening_; }
    bool isTrusted() const override { return true; }

private:
    bool listening_ = false;
};

// The desktop's animation settings as a test sets them: `read` is emitted by the test itself.
class FakeMotion : public MotionPreference {
public:
    using MotionPreference::MotionPreference;
    void start() override { ++starts; }
    int starts = 0;
};

class FakeServices {
public:
    FakeServices(Settings &settings, Clock &clock, Services given = {})
    {
        services = given;
        if (!services.sources) {
            MediaSources::Readers readers;
            readers.spotify = spotify = new FakeSpotify;
            SystemNowPlaying::Options absent;
            absent.libraryPath.clear(); // Quillfeed absent: no perl is started
            absent.clock = &clock;
            readers.system = new SystemNowPlaying(absent);
            readers.players = new MprisPlayers(mpris, clock);
            services.sources = new MediaSources(readers, clock, &owner);
        }
        if (!services.art)
            services.art = new ArtworkCache(&owner, clock);
        if (!services.tabIcons) {
            TabIcons::Options options;
            options.candidates = [](const QString &) { return QList<QUrl>{}; };
            services.tabIcons = new TabIcons(options, &owner);
        }
        if (!services.mediaKeys)
            services.mediaKeys = new MediaKeys(std::make_unique<SilentKeyTap>(), &owner);
        if (!services.account)
            services.account = new SpotifyAccount(settings, secrets, clock, &owner);
        if (!services.motion)
            services.motion = motion = new FakeMotion(&owner);
        if (!services.stats) {
            services.stats = new StatsRefresher(settings);
            services.stats->setParent(&owner);
        }
    }

    ~FakeServices() { EXPECT_EQ(bus.connections(), 0) << "the controller reached for a D-Bus daemon"; }

    UnreachableBus bus; // the session and system bus addresses lead nowhere while these services live
    QObject owner; // owns every service made here
    FakeSpotify *spotify = nullptr; // set when the sources were made here
    FakeMotion *motion = nullptr;   // set when the motion settings were made here
    std::shared_ptr<FakeMprisService> mpris = std::make_shared<FakeMprisService>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    Services services;
};

} // namespace velmora::test
