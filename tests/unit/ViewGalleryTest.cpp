// Renders the panel's views as a user would see them (player with a track, a message, the pill,
// the stack of three players, the launcher) and checks what is drawn where. With
// VELMORA_GALLERY_DIR set, the renderings are also written there as PNGs for review
// (scripts/view-gallery.sh).
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "core/StateMessage.h"
#include "support/Wait.h"
#include "views/CollapsedView.h"
#include "views/PlayerView.h"
#include "views/Symbols.h"
#include "views/Unflipped.h"

using namespace velmora;

namespace {

// Builds real widgets on a painted backdrop, fills them with fixed tracks, covers and readings,
// and renders them at twice the size. Most checks then measure the share of light pixels inside
// chosen rectangles, which finds text and symbols without comparing whole pictures. Positions are
// given in points and doubled when pixels are read. Panel does the setup for the player, message,
// stack and launcher tests; the pill test builds its own. Each rendering goes to keep before its
// pixels are checked.
constexpr double topInset = 32;

// The panel behind the views: the default dark grey gradient with rounded lower corners.
class Backdrop : public QWidget {
public:
    explicit Backdrop(bool pill) : pill_(pill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(40, 40, 40)); // the desktop around the panel
        QPainterPath shape;
        const double r = pill_ ? 10 : 18;
        // The rectangle starts r points above the widget, so the upper round corners fall outside
        // and are clipped: with r = 18 it begins at y = -18 and the sides are already straight at
        // y = 0.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, -r, 0, 0), r, r);
        if (pill_) {
            p.fillPath(shape, Qt::black);
            return;
        }
        // Even the lightest end, about 34 grey, stays far below the levels the checks use (80, 100
        // and 160), so bare panel does not count as light.
        QLinearGradient tint(0, 0, width(), height());
        tint.setColorAt(0, QColor(34, 34, 38));
        tint.setColorAt(1, QColor(12, 12, 14));
        p.fillPath(shape, tint);
    }

private:
    bool pill_;
};

QImage cover(QColor a, QColor b)
{
    QImage image(300, 300, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 300);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(150, 150), 70, 70);
    p.setBrush(a);
    p.drawEllipse(QPointF(150, 150), 14, 14);
    return image;
}

QImage appIcon(QColor c, const QString &symbol)
{
    QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 32, 32), 8, 8);
    drawSymbol(p, QRectF(2, 2, 32, 32), symbol, 18, SymbolWeight::bold, Qt::white);
    return image;
}

Track track(MediaSource source, const QString &id, const QString &name, const QString &artist, const QString &album, bool playing)
{
    Track t;
    t.source = source;
    t.id = id;
    t.name = name;
    t.artist = artist;
    t.album = album;
    t.duration = 245;
    t.position = 83;
    t.isPlaying = playing;
    t.appID = QStringLiteral("mpv");
    return t;
}

QList<PlayerStrip::Entry> stripEntries()
{
    return {{QStringLiteral("spotify"), appIcon(QColor(30, 215, 96), QStringLiteral("music.note")), QStringLiteral("Spotify"), true},
            {QStringLiteral("chrome:7"), appIcon(QColor(220, 60, 50), QStringLiteral("play.fill")), QStringLiteral("YouTube · Google Chrome"), false},
            {QStringLiteral("system:mpv"), appIcon(QColor(100, 60, 160), QStringLiteral("play.rectangle.fill")), QStringLiteral("mpv"), true}};
}

// Renders at twice the size, as on a Retina-class screen.
QImage render(QWidget *w)
{
    w->show(); // delivers the pending resize events, as on screen
    QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the widget draws in points on a canvas twice as large: point (20,
    // 60) lands on pixel (40, 120).
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    w->render(&image);
    return image;
}

void keep(const QImage &image, const char *name)
{
    const QString dir = qEnvironmentVariable("VELMORA_GALLERY_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // A failed save is reported as a fatal failure, but that leaves only this helper; the calling
    // test goes on to its own checks.
    ASSERT_TRUE(image.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
}

// Share of pixels in `area` (points) lighter than `level` (white-ish ink by default).
double lightShare(const QImage &image, QRectF area, int level = 160)
{
    // Doubles points to pixels and clips to the image, so pixel() is not asked for a place outside
    // it. An area of 8 by 8 points becomes 16 by 16, or 256 pixels.
    const QRect px = QRectF(area.topLeft() * 2, area.size() * 2).toRect().intersected(image.rect());
    int light = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            light += qGray(image.pixel(x, y)) > level;
    // An area wholly outside the image gives 0 instead of a division by zero, so a check for
    // darkness passes there while one for light fails.
    return px.isEmpty() ? 0 : double(light) / (px.width() * px.height());
}

struct Panel {
    // Declared before the backdrop, and so destroyed after it and after the view that is its child
    // and was handed this clock.
    ManualClock clock;
    Backdrop backdrop{false};
    PlayerView *view;
    explicit Panel(double bodyHeight, const QString &rightSide)
    {
        // A body of 112 gives 112 + 32 = 144 points, the height the tests pass to placeUnflipped;
        // the two have to change together.
        backdrop.resize(480, int(bodyHeight + topInset));
        view = new PlayerView(&backdrop, clock);
        view->setGeometry(backdrop.rect());
        view->setTopInset(topInset);
        view->setNotchWidth(190);
        view->setRightSide(rightSide);
        view->appName = [](const QString &id) { return id == QLatin1String("mpv") ? QStringLiteral("mpv Media Player") : id; };
        view->strip->update(stripEntries(), QStringLiteral("spotify"));
    }
};

} // namespace

TEST(ViewGallery, PlayerWithATrack)
{
    Panel panel(112, QStringLiteral("stats"));
    PlayerView *view = panel.view;
    view->show(track(MediaSource::spotify, QStringLiteral("spotify:track:4uLU6hMCjMI75M1A2tKUQC"), QStringLiteral("Midnight Harbour Lights (Extended Version)"),
                     QStringLiteral("The Quiet Tides"), QStringLiteral("Northern Coast"), true),
               cover(QColor(230, 90, 40), QColor(120, 20, 90)));
    view->setLiked(true);
    view->show(SystemSnapshot{23.4, 61.5, 41.48, 412.56, 994.66});
    const QImage image = render(&panel.backdrop);
    keep(image, "player-track");

    EXPECT_GT(lightShare(image, placeUnflipped({215, 9, 32, 30}, 144)), 0.1);  // pause symbol
    EXPECT_GT(lightShare(image, placeUnflipped({126, 84, 210, 22}, 144)), 0.03); // title text
    EXPECT_GT(lightShare(image, placeUnflipped({172, 41, 40, 16}, 144)), 0.1);  // played part of the bar
    // pixelColor takes pixels, hence the doubling. The cover's upper left starts at red 230, while
    // the backdrop's red is 34 at most on the panel, so 150 tells them apart.
    const QColor art = image.pixelColor(2 * 20, 2 * 60);
    EXPECT_GT(art.red(), 150); // the cover, not the placeholder
    EXPECT_LT(lightShare(image, QRectF(0, 0, 8, 8)), 0.01);
}

TEST(ViewGallery, MessageState)
{
    Panel panel(112, QStringLiteral("none"));
    const auto message = stateMessage(PlayerState::notRunning(), true);
    panel.view->showMessage(message->title, message->detail, message->button);
    const QImage image = render(&panel.backdrop);
    keep(image, "player-message");
    // The player test wants more than 0.1 in this same rectangle when the symbol is drawn, so
    // staying at or under it shows that the symbol is absent.
    EXPECT_EQ(lightShare(image, placeUnflipped({215, 9, 32, 30}, 144)) > 0.1, false);      // no play button
    EXPECT_GT(lightShare(image, panel.view->openButton->geometry()), 0.03);              // the button's title
    EXPECT_GT(lightShare(image, panel.view->subtitle->geometry()), 0.03);
}

TEST(ViewGallery, PillWithDancingBars)
{
    ManualClock clock;
    Backdrop backdrop(true);
    backdrop.resize(254, 32);
    auto *pill = new CollapsedView(&backdrop, clock);
    pill->setGeometry(backdrop.rect());
    pill->setThumb(cover(QColor(40, 120, 230), QColor(10, 30, 80)));
    pill->wave->setPlaying(true);
    // Forty steps of a sixtieth of a second let about 0.67 seconds of animation pass without
    // waiting; the clock moves first, so each step comes at a later time.
    for (int i = 0; i < 40; ++i) {
        clock.advance(1.0 / 60);
        pill->wave->step();
    }
    const QImage image = render(&backdrop);
    keep(image, "pill");
    EXPECT_GT(lightShare(image, pill->wave->geometry()), 0.05);
    EXPECT_EQ(lightShare(image, QRectF(100, 0, 50, 32)), 0); // the notch stays black
}

TEST(ViewGallery, StackOfThreePlayers)
{
    Panel panel(46 * 3 + 16, QStringLiteral("stats"));
    PlayerView *view = panel.view;
    view->strip->update(stripEntries(), QStringLiteral("stack"));
    view->setMode(PanelMode::stack);
    const QList<Track> tracks = {
        track(MediaSource::spotify, QStringLiteral("spotify:track:1"), QStringLiteral("Midnight Harbour Lights"), QStringLiteral("The Quiet Tides"), {}, true),
        track(MediaSource::chrome, QStringLiteral("7"), QStringLiteral("How lighthouses work"), QString(), {}, false),
        track(MediaSource::system, QStringLiteral("/0"), QStringLiteral("one.flac"), QStringLiteral("Tone Generator"), {}, true),
    };
    view->stack->appIcon = [](const QString &bundle) {
        return bundle == QLatin1String("com.spotify.client") ? appIcon(QColor(30, 215, 96), QStringLiteral("music.note")) : QImage();
    };
    view->stack->badgeFor = [](const Track &t) {
        return t.source == MediaSource::chrome ? appIcon(QColor(220, 60, 50), QStringLiteral("play.fill")) : QImage();
    };
    // Only the first track has a cover, filed under its key(), so the other two rows are drawn
    // without one.
    view->stack->update(tracks, {{tracks[0].key(), cover(QColor(230, 90, 40), QColor(120, 20, 90))}});
    const QImage image = render(&panel.backdrop);
    keep(image, "stack");
    for (int i = 0; i < 3; ++i) {
        const QRect row = view->stack->rows[i]->geometry().translated(view->stackScroll->pos());
        EXPECT_GT(lightShare(image, QRectF(row.x() + 50, row.y() + 4, 150, 18)), 0.02) << i; // title
        EXPECT_GT(lightShare(image, QRectF(row.right() - 60, row.y() + 10, 28, 26)), 0.05) << i; // play/pause
        // The level drops to 80 so that even a faintly lighter row background would count; 40 by
        // 12 points are 1920 pixels, of which at most 19 may be light.
        EXPECT_LT(lightShare(image, QRectF(row.x() + 300, row.y() + 2, 40, 12), 80), 0.01) << i; // the panel shows through
    }
}

TEST(ViewGallery, LauncherSide)
{
    Panel panel(112, QStringLiteral("apps"));
    PlayerView *view = panel.view;
    view->show(track(MediaSource::system, QStringLiteral("/0"), QStringLiteral("one.flac"), QStringLiteral("Tone Generator"), QStringLiteral("Test Tones"), false),
               QImage());
    QStringList entries;
    for (const char *name : {"mpv", "zutty", "python3.11", "display-im6.q16", "vim"}) {
        const QString path = QStringLiteral("/usr/share/applications/") + QLatin1String(name) + QStringLiteral(".desktop");
        // Only installed entries are used. With none, no button is built and the wait below ends
        // at once with 0 == 0.
        if (QFile::exists(path))
            entries << path;
    }
    int loaded = 0;
    view->apps->loadApp = [&loaded](const QString &path, std::function<void(const DesktopEntry::Info &)> done) {
        // Counts after done has returned, so once the count equals the number of buttons each of
        // them has its entry. The wait also keeps this counter alive until the loads that refer to
        // it have finished.
        DesktopEntry::load(path, [&loaded, done](const DesktopEntry::Info &info) {
            done(info);
            ++loaded;
        });
    };
    view->apps->paths = entries;
    view->apps->rebuild();
    ASSERT_TRUE(test::spinUntil([&] { return loaded == view->apps->buttons.size(); }));
    const QImage image = render(&panel.backdrop);
    keep(image, "apps");
    EXPECT_EQ(view->apps->buttons.size(), std::min<qsizetype>(entries.size(), 6));
    EXPECT_EQ(view->artwork->placeholder(), QStringLiteral("play.rectangle.fill"));

    Panel empty(112, QStringLiteral("apps"));
    empty.view->apps->paths = {};
    empty.view->apps->rebuild();
    const QImage hint = render(&empty.backdrop);
    keep(hint, "apps-empty");
    // White at 0.55 over the dark tint comes to about 0.55 × 255 + 0.45 × 34 = 156 at most, under
    // the default level of 160, so the check lowers it to 100.
    EXPECT_GT(lightShare(hint, empty.view->apps->geometry(), 100), 0.005); // the hint, white at 0.55
}
