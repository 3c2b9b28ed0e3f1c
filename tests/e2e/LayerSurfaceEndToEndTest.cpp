// Velmora's own Wayland connection and its layer surfaces under a real compositor: a headless
// sway 1.7 run as an ordinary user, its screen read back with grim, the pointer moved by our
// virtual-pointer client. The test process connects to sway's socket by its absolute path.
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "NestedSway.h"
#include "SwaySession.h"
#include "VelmoraApp.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandClient.h"
#include "support/SessionUser.h"
#include "support/Wait.h"

using namespace velmora::test;
using velmora::wayland::LayerSurface;
using velmora::wayland::WaylandClient;
using velmora::wayland::WaylandOutput;

namespace {
const QColor background(0x2a, 0x6f, 0x97);
const QPoint onDesktop(960, 700); // where the pointer rests, away from every surface

// A headless sway and our connection to it, ready.
struct Session {
    SessionUser user;
    SwaySession sway{user, background.name()};
    WaylandClient client;

    QString start()
    {
        if (!user.failure().isEmpty())
            return user.failure();
        if (!sway.failure().isEmpty())
            return sway.failure();
        const QString socket = sway.waylandSocket();
        if (!client.open(socket.toUtf8()))
            return QStringLiteral("no connection to ") + socket;
        if (!spinUntil([this] { return client.isReady(); }, 5000))
            return QStringLiteral("the connection never became ready");
        if (!client.hasLayerShell() || client.outputs().size() != 1)
            return QStringLiteral("no layer shell or not one output");
        return sway.pointer().move(onDesktop.x(), onDesktop.y()) ? QString() : QStringLiteral("the pointer did not move");
    }
    uint32_t firstOutput() const { return client.outputs().value(0).global; }
};

QImage solid(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Sets the frame, waits for the compositor's configure, shows `image` and waits until the
// compositor asks for the next frame (it has drawn this one).
bool show(LayerSurface &surface, const QRect &frame, const QImage &image)
{
    surface.setFrame(frame);
    if (!spinUntil([&] { return surface.configuredSize() == frame.size(); }, 5000))
        return false;
    return surface.present(image, QRect(QPoint(), frame.size())) && spinUntil([&] { return !surface.waitingForFrame(); }, 5000);
}

// Pixels of `screen` (the whole output) that are not the background and lie outside `allowed`
// and the pointer's neighbourhood (grim's picture holds the software cursor).
int foreignPixels(const QImage &screen, const QRect &allowed)
{
    const QRect cursor(onDesktop - QPoint(8, 8), QSize(48, 48));
    int count = 0;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2)
            if (!allowed.contains(x, y) && !cursor.contains(x, y) && !near(screen.pixel(x, y), background, 8))
                ++count;
    return count;
}

// Every pixel of `area` (in `screen`) is `color`.
bool allOf(const QImage &screen, const QRect &area, const QColor &color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(screen.pixel(x, y), color, 8))
                return false;
    return true;
}
} // namespace

TEST(LayerSurfaceEndToEnd, APaintedSurfaceShowsExactlyAtItsFrameAndSwayManagesNoWindowForIt)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const WaylandOutput output = s.client.outputs().value(0);
    EXPECT_EQ(output.name, QStringLiteral("HEADLESS-1"));
    EXPECT_EQ(output.logical, QRect(0, 0, SwaySession::width, SwaySession::height));
    EXPECT_EQ(output.scale, 1);

    LayerSurface surface(s.client, output.global, "velmora-test");
    const QRect frame(860, 0, 200, 32);
    ASSERT_TRUE(show(surface, frame, solid(frame.size(), Qt::red)));
    EXPECT_TRUE(surface.isMapped());

    const QImage screen = s.sway.capture(QRect(0, 0, SwaySession::width, SwaySession::height));
    ASSERT_FALSE(screen.isNull()) << "grim read nothing";
    EXPECT_TRUE(allOf(screen, frame, Qt::red)) << "the surface is not exactly at its frame";
    EXPECT_EQ(foreignPixels(screen, frame), 0) << "something beyond the frame changed";

    const QString tree = s.sway.swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    ASSERT_TRUE(tree.contains(QStringLiteral("HEADLESS-1"))) << tree.toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("\"pid\": %1").arg(QCoreApplication::applicationPid()))) << tree.toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("velmora-test"))) << tree.toStdString();
}

// Each present names only what changed. The compositor holds the buffer it shows, so frames
// alternate between the two buffers, and each must first catch up on what it missed while the
// other was shown. Sway repaints only what a present damages, so a stale buffer shows only once
// the whole surface is drawn again: after a move.
TEST(LayerSurfaceEndToEnd, PresentsThatChangeSmallPartsLeaveTheRestAsItWas)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    LayerSurface surface(s.client, s.firstOutput(), "velmora-test");
    QRect frame(760, 0, 400, 40);
    QImage image = solid(frame.size(), Qt::red);
    ASSERT_TRUE(show(surface, frame, image));

    const struct {
        QRect changed; // surface-local
        QColor color;
    } steps[] = {{{10, 10, 40, 20}, Qt::green}, {{100, 10, 40, 20}, Qt::yellow}, {{200, 10, 40, 20}, Qt::white},
                 {{300, 10, 40, 20}, Qt::black}, {{20, 5, 100, 10}, Qt::cyan}};
    for (const auto &step : steps) {
        QPainter(&image).fillRect(step.changed, step.color);
        ASSERT_TRUE(surface.present(image, step.changed)) << "no free buffer";
        ASSERT_TRUE(spinUntil([&] { return !surface.waitingForFrame(); }, 5000));
    }
    frame.moveTo(700, 100);
    surface.setFrame(frame);
    ASSERT_TRUE(spinUntil([&] { return near(s.sway.capture(frame).pixel(0, 0), Qt::red, 8); }, 5000)) << "it did not move";
    const QImage screen = s.sway.capture(frame);
    ASSERT_EQ(screen.size(), frame.size());
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_TRUE(near(screen.pixel(x, y), image.pixelColor(x, y), 8)) << "at " << x << "," << y;
}

TEST(LayerSurfaceEndToEnd, ThePointerEntersMovesClicksScrollsAndLeavesWhereTheInputRegionEnds)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QStringList events; // outlives the surface, which reports a last leave as it goes
    LayerSurface surface(s.client, s.firstOutput(), "velmora-test");
    const QRect frame(800, 0, 300, 60);
    surface.setInputRegion(QRect(0, 0, 300, 30)); // the top half takes the pointer
    ASSERT_TRUE(show(surface, frame, solid(frame.size(), Qt::red)));

    const auto point = [](QPointF p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
    QObject::connect(&surface, &LayerSurface::pointerEntered, [&](QPointF p) { events << QStringLiteral("entered ") + point(p); });
    QObject::connect(&surface, &LayerSurface::pointerMoved, [&](QPointF p) { events << QStringLiteral("moved ") + point(p); });
    QObject::connect(&surface, &LayerSurface::pointerLeft, [&] { events << QStringLiteral("left"); });
    QObject::connect(&surface, &LayerSurface::buttonChanged, [&](Qt::MouseButton button, bool pressed) {
        events << QStringLiteral("button %1 %2").arg(int(button)).arg(pressed ? "pressed" : "released");
    });
    QObject::connect(&surface, &LayerSurface::scrolled, [&](QPoint delta) { events << QStringLiteral("scrolled ") + point(delta); });
    const auto waitFor = [&](const QString &event) { return spinUntil([&] { return events.contains(event); }, 3000); };

    ASSERT_TRUE(s.sway.pointer().move(900, 10));
    ASSERT_TRUE(waitFor(QStringLiteral("entered 100,10"))) << events.join(QLatin1Char('|')).toStdString();
    // Over the surface the cursor is still drawn (an arrow from its tip down to the right).
    EXPECT_FALSE(allOf(s.sway.capture(QRect(900, 10, 12, 16)), QRect(0, 0, 12, 16), Qt::red)) << "no cursor over the surface";
    ASSERT_TRUE(s.sway.pointer().move(910, 20));
    ASSERT_TRUE(waitFor(QStringLiteral("moved 110,20"))) << events.join(QLatin1Char('|')).toStdString();
    events.clear();
    ASSERT_TRUE(s.sway.pointer().press());
    ASSERT_TRUE(s.sway.pointer().release());
    ASSERT_TRUE(s.sway.pointer().scroll(1));
    ASSERT_TRUE(waitFor(QStringLiteral("scrolled 0,-120"))) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events, QStringList({QStringLiteral("button 1 pressed"), QStringLiteral("button 1 released"),
                                   QStringLiteral("scrolled 0,-120")}));

    // Inside the surface but below its input region: the surface no longer has the pointer.
    events.clear();
    ASSERT_TRUE(s.sway.pointer().move(910, 45));
    ASSERT_TRUE(waitFor(QStringLiteral("left"))) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events, QStringList{QStringLiteral("left")});
    ASSERT_TRUE(s.sway.pointer().move(920, 29));
    EXPECT_TRUE(waitFor(QStringLiteral("entered 120,29"))) << events.join(QLatin1Char('|')).toStdString();
}

TEST(LayerSurfaceEndToEnd, ANewFrameMovesAndResizesAMappedSurface)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    LayerSurface surface(s.client, s.firstOutput(), "velmora-test");
    const QRect before(100, 0, 50, 20);
    ASSERT_TRUE(show(surface, before, solid(before.size(), Qt::red)));
    ASSERT_TRUE(allOf(s.sway.capture(before), QRect(QPoint(), before.size()), Qt::red));

    // A new size waits for its picture: until then the old one stays where it was, even when the
    // input region for the new size is set meanwhile (as the widget mirror does).
    const QRect after(1500, 40, 80, 30);
    surface.setFrame(after);
    surface.setInputRegion(QRect(QPoint(), after.size()));
    ASSERT_TRUE(spinUntil([&] { return surface.configuredSize() == after.size(); }, 5000));
    spinFor(200); // time enough for the compositor to show the old picture at the new place
    EXPECT_TRUE(allOf(s.sway.capture(before), QRect(QPoint(), before.size()), Qt::red)) << "the old picture left early";
    EXPECT_TRUE(allOf(s.sway.capture(after), QRect(QPoint(), after.size()), background)) << "the old picture at the new place";
    ASSERT_TRUE(surface.present(solid(after.size(), Qt::yellow), QRect(QPoint(), after.size())));
    ASSERT_TRUE(spinUntil([&] { return !surface.waitingForFrame(); }, 5000));
    const QImage screen = s.sway.capture(QRect(0, 0, SwaySession::width, SwaySession::height));
    EXPECT_TRUE(allOf(screen, after, Qt::yellow)) << "not at its new frame";
    EXPECT_EQ(foreignPixels(screen, after), 0) << "something left at the old place";

    // A move alone, without a new picture, shows at once.
    const QRect moved(1200, 10, 80, 30);
    surface.setFrame(moved);
    EXPECT_TRUE(spinUntil([&] { return allOf(s.sway.capture(moved), QRect(QPoint(), moved.size()), Qt::yellow); }, 5000));
    EXPECT_EQ(foreignPixels(s.sway.capture(QRect(0, 0, SwaySession::width, SwaySession::height)), moved), 0);
}

// During an animation new sizes come faster than sway answers: its answer to an older size
// changes nothing, and no picture is shown at a size it was not drawn for.
TEST(LayerSurfaceEndToEnd, OnlyTheAnswerToTheNewestSizeCountsAndNoPictureShowsAtAnotherSize)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    LayerSurface surface(s.client, s.firstOutput(), "velmora-test");
    QList<QSize> configured;
    QObject::connect(&surface, &LayerSurface::configured, [&](QSize size) { configured << size; });
    const QRect pill(828, 0, 264, 24), opening(720, 0, 480, 60), open(720, 0, 480, 136);
    ASSERT_TRUE(show(surface, pill, solid(pill.size(), Qt::red)));

    // The opening size shown, and the open one asked for before sway has answered the first.
    surface.setFrame(opening);
    ASSERT_TRUE(surface.present(solid(opening.size(), Qt::yellow), QRect(QPoint(), opening.size())));
    surface.setFrame(open);
    EXPECT_FALSE(surface.present(solid(opening.size(), Qt::yellow), QRect(QPoint(), opening.size())))
        << "a picture drawn for the size before was shown at the new one";
    configured.clear();
    spinFor(300); // sway answers the opening size meanwhile
    EXPECT_EQ(surface.configuredSize(), open.size());
    EXPECT_EQ(configured, QList<QSize>{open.size()}) << "only the newest size is to be drawn at";

    ASSERT_TRUE(spinUntil([&] { return !surface.waitingForFrame(); }, 5000));
    ASSERT_TRUE(surface.present(solid(open.size(), Qt::green), QRect(QPoint(), open.size())));
    ASSERT_TRUE(spinUntil([&] { return !surface.waitingForFrame(); }, 5000));
    const QImage screen = s.sway.capture(QRect(0, 0, SwaySession::width, SwaySession::height));
    EXPECT_TRUE(allOf(screen, open, Qt::green)) << "not drawn at the newest size";
    EXPECT_EQ(foreignPixels(screen, open), 0);
}

// A surface made again under the pointer (the widget mirror makes the new one, then lets the old
// one go): sway sends no leave for a destroyed surface, so its listener hears one from us, and
// the new surface hears of the pointer once it moves.
TEST(LayerSurfaceEndToEnd, ASurfaceDestroyedUnderThePointerTellsItsListenerThePointerLeft)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const QRect frame(800, 0, 300, 60);
    auto old = std::make_unique<LayerSurface>(s.client, s.firstOutput(), "velmora-test");
    ASSERT_TRUE(show(*old, frame, solid(frame.size(), Qt::red)));
    QStringList events;
    const auto listen = [&](LayerSurface &surface, const QString &name) {
        QObject::connect(&surface, &LayerSurface::pointerEntered, [&events, name] { events << name + QStringLiteral(" entered"); });
        QObject::connect(&surface, &LayerSurface::pointerLeft, [&events, name] { events << name + QStringLiteral(" left"); });
    };
    listen(*old, QStringLiteral("old"));
    ASSERT_TRUE(s.sway.pointer().move(900, 10));
    ASSERT_TRUE(spinUntil([&] { return events.contains(QStringLiteral("old entered")); }, 3000)) << events.join(QLatin1Char('|')).toStdString();

    LayerSurface again(s.client, s.firstOutput(), "velmora-test");
    listen(again, QStringLiteral("new"));
    ASSERT_TRUE(show(again, frame, solid(frame.size(), Qt::green)));
    events.clear();
    old.reset();
    EXPECT_EQ(events, QStringList{QStringLiteral("old left")});

    ASSERT_TRUE(s.sway.pointer().move(910, 20));
    EXPECT_TRUE(spinUntil([&] { return events.contains(QStringLiteral("new entered")); }, 3000)) << events.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(s.sway.pointer().move(onDesktop.x(), onDesktop.y()));
    EXPECT_TRUE(spinUntil([&] { return events.contains(QStringLiteral("new left")); }, 3000)) << events.join(QLatin1Char('|')).toStdString();
}

// Sway 1.7's headless outputs cannot be taken away, so this runs in a sway inside the headless
// one, whose outputs are windows that can be closed.
TEST(LayerSurfaceEndToEnd, OutputsThatComeAndGoAreListedAndASurfaceOnAGoneOutputIsClosed)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    NestedSway nested(s.user, s.sway);
    ASSERT_TRUE(nested.failure().isEmpty()) << nested.failure().toStdString();
    WaylandClient client;
    ASSERT_TRUE(client.open(nested.waylandSocket().toUtf8()));
    ASSERT_TRUE(spinUntil([&] { return client.isReady(); }, 5000));
    const auto names = [&] {
        QStringList listed;
        for (const WaylandOutput &o : client.outputs())
            listed << o.name;
        return listed;
    };
    ASSERT_EQ(names(), QStringList{QStringLiteral("WL-1")});
    const uint32_t first = client.outputs().value(0).global;

    LayerSurface surface(client, first, "velmora-test");
    const QRect frame(100, 0, 200, 32);
    ASSERT_TRUE(show(surface, frame, solid(frame.size(), Qt::red)));
    int changes = 0;
    QObject::connect(&client, &WaylandClient::outputsChanged, [&] { ++changes; });
    bool closed = false;
    QObject::connect(&surface, &LayerSurface::closed, [&] { closed = true; });

    nested.swaymsg({QStringLiteral("create_output")});
    ASSERT_TRUE(spinUntil([&] { return names() == QStringList({QStringLiteral("WL-1"), QStringLiteral("WL-2")}); }, 5000))
        << names().join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(changes, 1);
    const WaylandOutput second = client.outputs().value(1);
    EXPECT_FALSE(second.logical.isEmpty());
    EXPECT_FALSE(closed);

    changes = 0;
    ASSERT_TRUE(nested.unplug(QStringLiteral("WL-1")));
    EXPECT_TRUE(spinUntil([&] { return closed; }, 5000)) << "the surface on the gone output was not closed";
    EXPECT_TRUE(surface.isClosed());
    EXPECT_FALSE(surface.isMapped());
    EXPECT_TRUE(spinUntil([&] { return names() == QStringList{QStringLiteral("WL-2")}; }, 5000))
        << names().join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(client.output(first).has_value());
    EXPECT_FALSE(surface.present(solid(frame.size(), Qt::red), QRect(QPoint(), frame.size()))) << "a closed surface shows nothing";

    // The owner makes a new surface on the output that is left, and it shows there.
    LayerSurface again(client, second.global, "velmora-test");
    EXPECT_TRUE(show(again, frame, solid(frame.size(), Qt::green)));
    EXPECT_TRUE(again.isMapped());
    EXPECT_FALSE(client.isLost());
}

// At output scale 2 the surface keeps its logical frame and shows a picture drawn at twice the
// pixels, sharp: each of its logical pixels is two by two of the screen's.
TEST(LayerSurfaceEndToEnd, TheBufferScaleFollowsTheOutputsScale)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    LayerSurface surface(s.client, s.firstOutput(), "velmora-test");
    int announced = 0;
    QObject::connect(&surface, &LayerSurface::scaleChanged, [&](int scale) { announced = scale; });
    s.sway.swaymsg({QStringLiteral("output"), QStringLiteral("HEADLESS-1"), QStringLiteral("scale"), QStringLiteral("2")});
    ASSERT_TRUE(spinUntil([&] { return s.client.outputs().value(0).scale == 2; }, 5000));
    EXPECT_EQ(s.client.outputs().value(0).logical, QRect(0, 0, SwaySession::width / 2, SwaySession::height / 2));
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(surface.scale(), 2);

    // Logical (400, 0, 80, 20): screen pixels (800, 0, 160, 40). Its left half red, right yellow,
    // split at a logical half pixel that only a buffer at scale 2 can draw.
    const QRect frame(400, 0, 80, 20);
    QImage image(frame.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter(&image).fillRect(QRect(81, 0, 79, 40), Qt::yellow);
    image.setDevicePixelRatio(2);
    ASSERT_TRUE(show(surface, frame, image));
    const QImage screen = s.sway.capture(QRect(0, 0, SwaySession::width / 2, SwaySession::height / 2));
    ASSERT_EQ(screen.size(), QSize(SwaySession::width, SwaySession::height)) << "grim reads the output's own pixels";
    EXPECT_TRUE(allOf(screen, QRect(800, 0, 81, 40), Qt::red));
    EXPECT_TRUE(allOf(screen, QRect(881, 0, 79, 40), Qt::yellow));
    EXPECT_TRUE(near(screen.pixel(799, 10), background, 8) && near(screen.pixel(960, 10), background, 8));
}

// The compositor going away ends the connection: lost() comes from the event loop, and the
// surfaces and the client can then be let go.
TEST(LayerSurfaceEndToEnd, TheCompositorGoingAwayIsReportedAsLost)
{
    Session s;
    const QString failure = s.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    auto nested = std::make_unique<NestedSway>(s.user, s.sway);
    ASSERT_TRUE(nested->failure().isEmpty()) << nested->failure().toStdString();
    auto client = std::make_unique<WaylandClient>();
    ASSERT_TRUE(client->open(nested->waylandSocket().toUtf8()));
    ASSERT_TRUE(spinUntil([&] { return client->isReady(); }, 5000));
    auto surface = std::make_unique<LayerSurface>(*client, client->outputs().value(0).global, "velmora-test");
    const QRect frame(100, 0, 200, 32);
    ASSERT_TRUE(show(*surface, frame, solid(frame.size(), Qt::red)));
    bool lost = false;
    QObject::connect(client.get(), &WaylandClient::lost, [&] { lost = true; });

    nested.reset();
    EXPECT_TRUE(spinUntil([&] { return lost; }, 5000));
    EXPECT_TRUE(client->isLost());
    EXPECT_FALSE(surface->present(solid(frame.size(), Qt::red), QRect(QPoint(), frame.size()))) << "nothing to send it over";
    client.reset(); // before the surface: the surface must let go of its proxies first
    surface.reset();
}
