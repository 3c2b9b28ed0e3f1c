// What the user sees of a track, end to end under a private X server: the open panel with a
// downloaded cover, its tint and the title; and a real mpv (MPRIS plugin, private bus) found by
// the app's Now Playing stream, shown in the pill (thumbnail, moving bars) and in the open panel
// (cover, advancing times). The screen is 1512 x 982 without a notch: open panel 480 x 136 at
// (516, 0), pill 264 x 24 at (624, 0). With VELMORA_E2E_PNG_DIR set, the captures are kept there.
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <thread>

#include "SessionTest.h"
#include "support/LocalHttpServer.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QRect openFrame(516, 0, 480, 136);
const QRect pillFrame(624, 0, 264, 24);
// Inside the open panel (top-left origin): the 100 x 100 artwork, the title line, the elapsed time.
const QRect artwork(14, 30, 100, 100);
const QRect title(126, 30, 210, 22);
const QRect elapsed(126, 79, 40, 16);
// Inside the pill: the 20 x 20 thumbnail and the bars.
const QRect thumb(7, 2, 20, 20);
const QRect bars(236, 2, 20, 20);

const QColor orange(220, 90, 30);
const QColor blue(40, 90, 200);

void keep(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_E2E_PNG_DIR");
    if (dir.isEmpty() || image.isNull())
        return;
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

// How many pixels of `area` are nearly white (text).
int whitePixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200 && qBlue(image.pixel(x, y)) > 200;
    return n;
}

class RenderEndToEnd : public SessionTest {
protected:

    bool panelAt(const QRect &frame)
    {
        const auto w = x.window(QStringLiteral("Velmora panel"));
        return w && w->viewable && w->geometry == frame;
    }
};
} // namespace

TEST_F(RenderEndToEnd, OpenPanelShowsTheDownloadedCoverItsTintAndTheTitle)
{
    LocalHttpServer art;
    ASSERT_TRUE(art.isListening());
    art.route("/cover.png", {200, coverPng(orange, blue), "image/png"});
    QTemporaryDir out;
    const QString png = out.path() + QStringLiteral("/panel.png");
    app.setPreference(QStringLiteral("liquidGlass"), true); // the tint shows on the glass look
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_FAKE_ART"), art.url("/cover.png").toString()},
                                         {QStringLiteral("VELMORA_FAKE_TITLE"), QStringLiteral("Night Drive")},
                                         {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")},
                                         {QStringLiteral("VELMORA_SNAPSHOT"), png}}))
        << app.logText().toStdString();
    const QString written = app.waitForLine(QStringLiteral("snapshot written to "), 15000);
    ASSERT_FALSE(written.isEmpty()) << app.logText().toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Night Drive"))) << written.toStdString();
    EXPECT_EQ(art.requestCount("/cover.png"), 1) << "downloaded once, then cached";

    const QImage panel(png, "PNG");
    ASSERT_EQ(panel.size(), openFrame.size());
    keep(panel, QStringLiteral("fake-art-panel"));
    // The cover, both halves, in the artwork well.
    EXPECT_TRUE(near(panel.pixel(artwork.left() + 20, artwork.center().y()), orange)) << std::hex << panel.pixel(34, 80);
    EXPECT_TRUE(near(panel.pixel(artwork.right() - 20, artwork.center().y()), blue)) << std::hex << panel.pixel(94, 80);
    // The tint: warm at the top left, cool at the bottom right, not the grey gradient.
    const QRgb warm = panel.pixel(120, 40), cool = panel.pixel(472, 100);
    EXPECT_GT(qRed(warm), qBlue(warm) + 20) << std::hex << warm;
    EXPECT_GT(qBlue(cool), qRed(cool) + 20) << std::hex << cool;
    EXPECT_FALSE(app.log().filter(QRegularExpression(QStringLiteral("^tint colors: .* tintAlpha=1\\.0 glassAlpha=1\\.0$"))).isEmpty())
        << app.logText().toStdString();
    // The title is drawn in white on its line.
    EXPECT_GT(whitePixels(panel, title), 40);
}

// The title's steps go straight to the window, past Qt's repaint (over the solid panel the
// middle is copied from a strip the server keeps, and only the faded edges are put): on the real
// X server the line moves and stays white text on the panel, its edges fade out and move with it.
TEST_F(RenderEndToEnd, ALongTitleScrollsOnTheScreen)
{
    QTemporaryDir out;
    QFile cover(out.path() + QStringLiteral("/cover.png"));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly) && cover.write(coverPng(orange, blue)) > 0);
    cover.close();
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_FAKE_ART"), QUrl::fromLocalFile(cover.fileName()).toString()},
                                         {QStringLiteral("VELMORA_FAKE_TITLE"),
                                          QStringLiteral("A Very Long Title That Keeps Scrolling Across The Open Panel")},
                                         {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}}))
        << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 15000)) << app.logText().toStdString();
    const QRect line = title.translated(openFrame.topLeft());
    ASSERT_TRUE(spinUntil([&] { return whitePixels(x.capture(line), QRect(QPoint(), line.size())) > 40; }, 5000));
    const QImage first = x.capture(line);
    QImage later;
    EXPECT_TRUE(spinUntil([&] { // past the 1.5 s pause at the start of the loop
        later = x.capture(line);
        return later != first;
    }, 4000)) << "the title does not move";
    keep(later, QStringLiteral("scrolling-title"));
    EXPECT_GT(whitePixels(later, QRect(QPoint(), line.size())), 40);

    // Over a second of scrolling: the edge's outermost columns stay dark, and the fading text in
    // the edges moves too (a stale or unfaded edge fails one or the other).
    const QRect leftEdge(2, 0, 10, line.height()), rightEdge(line.width() - 12, 0, 10, line.height());
    const auto brightest = [](const QImage &image, int column) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            most = std::max({most, qRed(image.pixel(column, y)), qGreen(image.pixel(column, y)), qBlue(image.pixel(column, y))});
        return most;
    };
    bool leftMoved = false, rightMoved = false;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QImage shot = x.capture(line);
        EXPECT_LT(brightest(shot, 0), 0x40) << "the left edge does not fade out";
        EXPECT_LT(brightest(shot, line.width() - 1), 0x40) << "the right edge does not fade out";
        leftMoved = leftMoved || shot.copy(leftEdge) != later.copy(leftEdge);
        rightMoved = rightMoved || shot.copy(rightEdge) != later.copy(rightEdge);
    }
    EXPECT_TRUE(leftMoved && rightMoved) << "the faded edges stand still";
}

TEST_F(RenderEndToEnd, RealMpvShowsInThePillAndInTheOpenPanel)
{
    x.setBackground(QStringLiteral("#5b6b82")); // so the black pill stands out in the captures
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    QTemporaryDir out;
    const QString png = out.path() + QStringLiteral("/pill.png");
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SNAPSHOT"), png}})) << app.logText().toStdString();

    // Closed: the pill, with the cover's thumbnail and bars that move.
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 5000));
    QImage pill;
    EXPECT_TRUE(spinUntil([&] {
        pill = x.capture(pillFrame);
        return !pill.isNull() && near(pill.pixel(thumb.left() + 3, thumb.center().y()), orange, 50) &&
               near(pill.pixel(thumb.right() - 3, thumb.center().y()), QColor(110, 50, 200), 50);
    }, 10000)) << "thumbnail " << std::hex << (pill.isNull() ? 0u : pill.pixel(thumb.left() + 3, thumb.center().y()));
    keep(x.capture(pillFrame.adjusted(-40, 0, 40, 16)), QStringLiteral("mpv-pill"));
    const QImage before = x.capture(pillFrame).copy(bars);
    EXPECT_TRUE(spinUntil([&] { return x.capture(pillFrame).copy(bars) != before; }, 3000)) << "the bars move";

    // The snapshot taken 4 s after launch names mpv's track.
    const QString written = app.waitForLine(QStringLiteral("snapshot written to "), 10000);
    EXPECT_TRUE(written.contains(QStringLiteral("state=track(system: Tone One by Ann)"))) << written.toStdString();

    // Open: the cover in the artwork well, and times that advance.
    x.movePointer(756, 0);
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("expanded")) == 1; }, 5000));
    ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 5000));
    QImage open;
    EXPECT_TRUE(spinUntil([&] {
        open = x.capture(openFrame);
        return !open.isNull() && near(open.pixel(artwork.left() + 20, artwork.center().y()), orange, 50) &&
               whitePixels(open, title) > 40;
    }, 5000)) << "artwork " << std::hex << (open.isNull() ? 0u : open.pixel(artwork.left() + 20, artwork.center().y()));
    keep(open, QStringLiteral("mpv-open"));
    const QImage time = open.copy(elapsed);
    EXPECT_TRUE(spinUntil([&] { return x.capture(openFrame).copy(elapsed) != time; }, 3000)) << "the elapsed time advances";
}
