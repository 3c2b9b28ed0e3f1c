// Every service the controller is handed, made of fakes: players that answer what a test sets
// (no session bus, no perl), a media-key tap that grabs nothing, a keyring in memory, no
// favicon downloads, desktop animation settings and a display that a test sets (no X
// connection); a test that still reaches for D-Bus fails. A test sets a slot of `given` to use its
// own object there instead.
#pragma once
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "support/FakeReaders.h"
#include "account/SpotifyAccount.h"
#include "controller/Services.h"
#include "controller/StatsRefresher.h"
#include "platform/DisplayBackend.h"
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

// What a display's thread sink was given: each put, with the thread that made it. Shared between
// the test and the animation's thread.
struct SinkLog {
    struct Put {
        QRect rect; // the window's device pixels
        QImage pixels;
        std::thread::id thread;
    };
    std::vector<Put> puts() const
    {
        std::lock_guard lock(mutex);
        return made;
    }
    mutable std::mutex mutex;
    std::vector<Put> made;
    int settles = 0;
    bool fail = false; // every put fails, as on a display that went away
    // On the main thread: the area the last run began in, and how many runs were handed back
    // (`ended` runs at each); `refuse` turns every run away.
    std::optional<QRect> begun;
    bool refuse = false;
    int ends = 0;
    std::function<void()> ended;
    // With `slides`, the sink takes sliding frames as a compositor would: each is the strip,
    // cropped at its column to the overlay's size, with the overlay over it.
    bool slides = false;
    int slidesBegun = 0;
    std::vector<QImage> slid;
    size_t frames() const
    {
        std::lock_guard lock(mutex);
        return made.size() + slid.size();
    }
    std::vector<QImage> slidFrames() const
    {
        std::lock_guard lock(mutex);
        return slid;
    }
};

class FakeSink : public DirectSink {
public:
    explicit FakeSink(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
    bool begin(const QRect &deviceArea, const QImage &) override
    {
        log_->begun = deviceArea;
        return !log_->refuse;
    }
    void end() override
    {
        ++log_->ends;
        if (log_->ended)
            log_->ended();
    }
    bool put(const QRect &deviceRect, const uchar *pixels) override
    {
        const QImage image(pixels, deviceRect.width(), deviceRect.height(), deviceRect.width() * 4, QImage::Format_ARGB32_Premultiplied);
        std::lock_guard lock(log_->mutex);
        log_->made.push_back({deviceRect, image.copy(), std::this_thread::get_id()});
        return !log_->fail;
    }
    bool beginSlide(const QImage &strip, const QImage &overlay, int column) override
    {
        if (!log_->slides)
            return false;
        strip_ = strip;
        overlay_ = overlay;
        {
            std::lock_guard lock(log_->mutex);
            ++log_->slidesBegun;
        }
        return slideTo(column);
    }
    bool slideTo(int column) override
    {
        if (column == column_)
            return !log_->fail;
        column_ = column;
        QImage shown = strip_.copy(QRect(QPoint(column, 0), overlay_.size()));
        QPainter(&shown).drawImage(0, 0, overlay_);
        std::lock_guard lock(log_->mutex);
        log_->slid.push_back(shown);
        return !log_->fail;
    }
    void settle() override
    {
        std::lock_guard lock(log_->mutex);
        ++log_->settles;
    }

private:
    std::shared_ptr<SinkLog> log_;
    QImage strip_, overlay_; // the slide's, on the animation's thread
    int column_ = -1;
};

// A display whose facts a test sets: the pointer where the test puts it, the window facts as Qt
// shows the windows. Remembers each top-space window's level and counts its raises.
class FakeDisplay : public DisplayBackend {
public:
    Pointer::Sample pointer() const override { return seen; }
    bool pointerFollowsEverywhere() const override { return followsEverywhere; }
    std::unique_ptr<HoverTicker> startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick,
                                                  std::shared_ptr<HoverTicker::Heartbeat> heartbeat) override
    {
        return HoverTicker::polling(intervalMs, clock, [this] { return seen; }, std::move(tick), std::move(heartbeat));
    }
    void prepare(QWidget *window, int level) override
    {
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        levels[window] = level;
    }
    void raise(QWidget *window) override
    {
        window->raise();
        ++raises[window];
    }
    bool compositorRunning() const override { return compositor; }
    bool isOnScreen(const QWidget *window) const override
    {
        return window && window->isVisible() && window->testAttribute(Qt::WA_WState_Created);
    }
    std::optional<std::vector<CoveringWindow>> windowsAbove(const QWidget *) const override { return std::nullopt; }
    bool wantsFrames(const QWidget *) const override { return framesWanted; }
    bool showDirect(QWidget *window, const QRect &deviceRect, const QImage &pixels) override
    {
        if (!direct)
            return false;
        shownDirectly.push_back({window, deviceRect, pixels.copy()}); // the caller's pixels are reused
        return true;
    }
    std::unique_ptr<DirectSink> directSink(QWidget *) override
    {
        return sinkLog ? std::make_unique<FakeSink>(sinkLog) : nullptr;
    }
    void watchCovers(std::function<void()> changed) override { coversChanged = std::move(changed); }
    std::vector<ScreenCover::Window> covers() const override { return coverWindows; }
    void setAboveFullScreen(bool above) override { aboveFullScreen = above; }

    // Tells the panel that what covers the screens is now `windows`, as a display's events do.
    void cover(std::vector<ScreenCover::Window> windows)
    {
        coverWindows = std::move(windows);
        if (coversChanged)
            coversChanged();
    }

    Pointer::Sample seen;          // where the pointer is, and the buttons held
    bool followsEverywhere = true; // as X11 does; false as under XWayland or native Wayland
    bool compositor = false;
    bool framesWanted = true;
    bool direct = false; // puts bands straight on screen, as X11 and Wayland do
    struct DirectPut {
        QWidget *window;
        QRect rect; // the window's device pixels
        QImage pixels;
    };
    std::vector<DirectPut> shownDirectly;
    std::shared_ptr<SinkLog> sinkLog; // set: animations may run on their own thread, putting here
    std::map<const QWidget *, int> levels; // each prepared window's level
    std::map<const QWidget *, int> raises; // how often each window was brought to the top
    std::vector<ScreenCover::Window> coverWindows;
    std::function<void()> coversChanged; // the panel's watch, once it watches
    std::optional<bool> aboveFullScreen; // as last told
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
        if (!services.display)
            services.display = &display;
    }

    ~FakeServices() { EXPECT_EQ(bus.connections(), 0) << "the controller reached for a D-Bus daemon"; }

    UnreachableBus bus; // the session and system bus addresses lead nowhere while these services live
    FakeDisplay display; // the display unless `given` had one; outlives the owner's services
    QObject owner; // owns every service made here
    FakeSpotify *spotify = nullptr; // set when the sources were made here
    FakeMotion *motion = nullptr;   // set when the motion settings were made here
    std::shared_ptr<FakeMprisService> mpris = std::make_shared<FakeMprisService>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    Services services;
};

} // namespace velmora::test
