// Screen facts from QScreen. No screen here reports a notch: the safe-area inset is 0 and there
// are no auxiliary top areas, so the no-notch formulas apply.
#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "core/ScreenCoordinates.h"

namespace velmora::Screens {

// Qt's y grows downward, so y plus height is the primary screen's bottom edge: 1080 for a
// 1080-high screen at y 0.
double primaryTop()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() + primary->geometry().y() : 0;
}

double largestDevicePixelRatio()
{
    double largest = 1;
    if (qGuiApp)
        for (const QScreen *s : QGuiApplication::screens())
            largest = std::max(largest, s->devicePixelRatio());
    return largest;
}

std::vector<ScreenFacts> all()
{
    std::vector<ScreenFacts> facts;
    // One flip line serves every screen, so their frames share one coordinate space.
    const double top = primaryTop();
    for (const QScreen *s : QGuiApplication::screens()) {
        ScreenFacts f;
        f.frame = fromQt(QRectF(s->geometry()), top);
        f.visibleFrame = fromQt(QRectF(s->availableGeometry()), top);
        f.name = s->name();
        facts.push_back(f);
    }
    return facts;
}

std::vector<NativeScreen> native()
{
    std::vector<NativeScreen> screens;
    if (!qGuiApp)
        return screens;
    QList<QScreen *> all = QGuiApplication::screens();
    // removeOne is false without a primary screen, so no null is prepended. The order can differ
    // from all()'s, so mainIndex() does not apply to this list.
    if (QScreen *primary = QGuiApplication::primaryScreen(); all.removeOne(primary))
        all.prepend(primary);
    for (const QScreen *s : all) {
        const double ratio = s->devicePixelRatio();
        const QRect logical = s->geometry();
        // Only the size is scaled: 1280x720 at (1920, 0) with ratio 1.5 becomes 1920x1080, still
        // at (1920, 0).
        screens.push_back({QRect(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize()), ratio});
    }
    return screens;
}

std::optional<size_t> mainIndex()
{
    const auto screens = QGuiApplication::screens();
    const auto at = screens.indexOf(QGuiApplication::primaryScreen());
    // indexOf gives -1 without a primary screen, which the cast below would turn into a huge
    // index.
    if (at < 0)
        return std::nullopt;
    return size_t(at);
}

} // namespace velmora::Screens
