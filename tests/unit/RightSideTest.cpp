// The right column: a statistics row's frames and bar, and the launcher's buttons, layout,
// empty hint and clicks.
#include <QPointer>
#include <gtest/gtest.h>

#include "ViewInput.h"
#include "support/Wait.h"
#include "views/AppsView.h"
#include "views/StatRow.h"

using namespace velmora;

// The bar's fill is its fraction of the 118 pixel row, held between 4 pixels and the full width.
// The three texts share one line: the name on the left, the value against the right edge, and the
// detail in what is left between them.
TEST(StatRow, FramesAndAFillThatIsNeverThinnerThanFour)
{
    StatRow row(QStringLiteral("HD"), Qt::magenta);
    row.resize(118, 28);
    row.setValue(QStringLiteral("41%"));
    row.setDetail(QStringLiteral("(412/994G)"));
    const StatRow::Frames f = row.frames();
    EXPECT_EQ(f.value.right(), 118);
    EXPECT_GE(f.value.width(), 30);
    EXPECT_EQ(f.value.y(), 9);
    EXPECT_EQ(f.name.topLeft(), QPointF(0, 9));
    EXPECT_DOUBLE_EQ(f.detail.x(), f.name.right() + 3);
    // A gap of 3 pixels on each side of the detail makes up the 6 taken off here. Name and value
    // widths depend on the font, so the sum uses the measured frames rather than fixed numbers.
    EXPECT_DOUBLE_EQ(f.detail.width(), 118 - f.value.width() - f.name.right() - 6);
    EXPECT_EQ(f.groove, QRectF(0, 0, 118, 4));

    struct Row {
        double fraction;
        double width;
    } rows[] = {{0, 4}, {0.5, 59}, {1.3, 118}, {-1, 4}, {std::nan(""), 4}};
    // At 118 pixels, 0.5 gives 59. A fraction of 1.3 is held at 118, while 0, -1 and NaN all end
    // at the 4 pixel minimum.
    for (const Row &r : rows) {
        row.setFraction(r.fraction);
        EXPECT_DOUBLE_EQ(row.frames().fill.width(), r.width) << r.fraction;
    }
}

// A sample comes every two seconds and mostly changes nothing a row shows: only a change of
// the text or of the drawn fill repaints it.
TEST(StatRow, RepaintsOnlyWhatASampleChanges)
{
    StatRow row(QStringLiteral("CPU"), Qt::green);
    row.resize(118, 28);
    row.setValue(QStringLiteral("2%"));
    row.setDetail(QString());
    row.setFraction(0.02);
    row.show();
    QCoreApplication::processEvents();
    test::PaintCounter paints(&row);
    struct Step {
        const char *name;
        double fraction;
        const char *value;
        const char *detail;
        bool repainted;
    } steps[] = {
        {"the same sample", 0.02, "2%", "", false},
        {"a fill still at its least width", 0.025, "2%", "", false},
        {"another value", 0.025, "3%", "", true},
        {"the fill grows past its least width", 0.5, "3%", "", true},
        {"the fill moves a little", 0.501, "3%", "", true},
        {"another detail", 0.501, "3%", "(1/2G)", true},
    };
    for (const Step &step : steps) {
        const int before = paints.count;
        row.setFraction(step.fraction);
        row.setValue(QString::fromUtf8(step.value));
        row.setDetail(QString::fromUtf8(step.detail));
        if (step.repainted)
            EXPECT_TRUE(test::spinUntil([&] { return paints.count > before; }, 2000)) << step.name;
        else
            EXPECT_EQ((test::spinFor(60), paints.count), before) << step.name;
        EXPECT_EQ(row.value(), QString::fromUtf8(step.value)) << step.name;
        EXPECT_DOUBLE_EQ(row.fraction, step.fraction) << step.name;
    }
}

namespace {

// Records what the view asks for instead of starting programs or reading desktop entries. Both
// callbacks capture this, so the object must stay where it is for as long as the view may call
// them.
struct FakeApps {
    QStringList launched;
    QStringList loaded;
    void attach(AppsView &view)
    {
        view.launchApp = [this](const QString &path) { launched << path; };
        view.loadApp = [this](const QString &path, std::function<void(const DesktopEntry::Info &)> done) {
            loaded << path;
            QImage icon(30, 30, QImage::Format_ARGB32);
            icon.fill(Qt::cyan);
            // The completion runs before loadApp returns, so tool tips and icons can be checked
            // right after rebuild(). The name is the last part of the path, which gives "App
            // app1.desktop" for the second one.
            done({QStringLiteral("App ") + path.section(QLatin1Char('/'), -1), icon});
        };
    }
};

QStringList paths(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("/usr/share/applications/app%1.desktop").arg(i);
    return list;
}

} // namespace

TEST(AppsView, AtMostSixIconsInRowsOfThree)
{
    AppsView view;
    FakeApps fake;
    fake.attach(view);
    view.resize(118, 96);
    view.paths = paths(8);
    view.rebuild();
    ASSERT_EQ(view.buttons.size(), 6);
    EXPECT_EQ(fake.loaded.size(), 6);
    EXPECT_TRUE(view.empty->isHidden());
    // Two rows: top = (2 * 32 + 8 + 96) / 2 - 32 = 52 from the bottom, i.e. 12 from the top.
    EXPECT_EQ(view.buttons[0]->geometry(), QRect(3, 12, 32, 32));
    // Three 32 pixel icons with 8 pixel gaps take 112 of the 118 pixels, which leaves 3 on each
    // side. The columns therefore start at 3, 43 and 83.
    EXPECT_EQ(view.buttons[2]->geometry(), QRect(83, 12, 32, 32));
    EXPECT_EQ(view.buttons[3]->geometry(), QRect(3, 52, 32, 32));
    EXPECT_EQ(view.buttons[1]->toolTip(), QStringLiteral("App app1.desktop"));
    EXPECT_FALSE(view.buttons[1]->image().isNull());

    view.paths = paths(2); // one row, centred vertically
    view.rebuild();
    EXPECT_EQ(view.buttons[0]->geometry(), QRect(3, 32, 32, 32));
}

TEST(AppsView, NoPathsShowTheHint)
{
    AppsView view;
    FakeApps fake;
    fake.attach(view);
    view.resize(118, 96);
    view.rebuild();
    EXPECT_TRUE(view.buttons.isEmpty());
    EXPECT_FALSE(view.empty->isHidden());
    // The hint is 34 pixels high and centred in 96, so it starts at (96 - 34) / 2 = 31.
    EXPECT_EQ(view.empty->geometry(), QRect(0, 31, 118, 34));
    EXPECT_EQ(view.empty->text(), QStringLiteral("No apps yet.\nGear → Add app…"));
}

TEST(AppsView, AClickLaunchesThatApplicationWhileItsPathStillExists)
{
    AppsView view;
    FakeApps fake;
    fake.attach(view);
    view.resize(118, 96);
    view.paths = paths(3);
    view.rebuild();
    test::clickCentre(view.buttons[1]);
    EXPECT_EQ(fake.launched, QStringList{paths(3)[1]});

    // Without a rebuild() the three buttons stay while the list holds one path. The third button's
    // index then lies past the end, and its click must launch nothing.
    view.paths = paths(1); // the list changed under the buttons
    test::clickCentre(view.buttons[2]);
    EXPECT_EQ(fake.launched.size(), 1);
}

TEST(AppsView, ALateIconForAGoneButtonIsIgnored)
{
    AppsView view;
    std::function<void(const DesktopEntry::Info &)> late;
    // Only the first completion is kept and none is run, so the first button is still waiting for
    // its icon when the list is rebuilt.
    view.loadApp = [&](const QString &, std::function<void(const DesktopEntry::Info &)> done) {
        if (!late)
            late = done; // the first button's completion
    };
    view.paths = paths(1);
    view.rebuild();
    // QPointer turns null when the button is destroyed, which lets the test hold on to it without
    // a dangling pointer.
    QPointer<SymbolButton> first = view.buttons[0];
    view.paths = paths(2);
    view.rebuild();
    delete first.data(); // what deleteLater does at the next turn of the event loop
    late({QStringLiteral("x"), QImage()}); // must not touch the deleted button
    EXPECT_TRUE(first.isNull());
}
