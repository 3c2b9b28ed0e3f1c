// Tool tips over the layer surfaces, fed pointer reports as the surfaces give them: a tip shows
// once the pointer rests on a widget that has one (or inside one whose parent has one), and goes
// when the pointer moves onto another widget, presses or leaves every surface.
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/wayland/SurfaceToolTip.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::wayland::SurfaceToolTip;

TEST(SurfaceToolTip, ShowsWhereThePointerRestsAndGoesWhenItMovesPressesOrLeaves)
{
    QWidget window;
    window.setGeometry(100, 0, 300, 40);
    auto *gear = new QPushButton(&window);
    gear->setGeometry(250, 5, 30, 30);
    gear->setToolTip(QStringLiteral("Velmora settings"));
    auto *group = new QWidget(&window);
    group->setGeometry(0, 0, 200, 40);
    group->setToolTip(QStringLiteral("The players"));
    auto *inGroup = new QWidget(group);
    inGroup->setGeometry(10, 10, 20, 20);
    window.show();

    QWidget *adopted = nullptr;
    SurfaceToolTip tips([&](QWidget *label) { adopted = label; });
    ASSERT_NE(adopted, nullptr) << "the tip has a surface of its own";

    const QPointF onGear(100 + 260, 15), inTheGroup(100 + 15, 15), onNothing(100 + 225, 15);
    tips.pointerAt(&window, onGear, Qt::NoButton);
    EXPECT_TRUE(tips.shownText().isEmpty()) << "a tip waits for the pointer to rest";
    ASSERT_TRUE(test::spinUntil([&] { return tips.shownText() == QStringLiteral("Velmora settings"); }, 3000));
    EXPECT_GT(adopted->geometry().top(), 15) << "below the pointer";

    tips.pointerAt(&window, inTheGroup, Qt::NoButton); // another widget: gone, then its parent's tip
    EXPECT_TRUE(tips.shownText().isEmpty());
    ASSERT_TRUE(test::spinUntil([&] { return tips.shownText() == QStringLiteral("The players"); }, 3000));

    tips.pointerAt(&window, inTheGroup, Qt::LeftButton); // a press
    EXPECT_TRUE(tips.shownText().isEmpty());

    tips.pointerAt(&window, onNothing, Qt::NoButton); // nothing with a tip there
    test::spinFor(1000);
    EXPECT_TRUE(tips.shownText().isEmpty());

    tips.pointerAt(&window, onGear, Qt::NoButton);
    ASSERT_TRUE(test::spinUntil([&] { return !tips.shownText().isEmpty(); }, 3000));
    tips.pointerGone();
    EXPECT_TRUE(tips.shownText().isEmpty());
}
