// AppDelegate: less motion when the desktop asks for it. The panel then opens and closes without
// sliding or fading (motionTime), the title stands still, cut with an ellipsis, and the pill's
// sound bars stand still.
#include "controller/AppDelegate.h"

#include "base/Log.h"
#include "views/CollapsedView.h"
#include "views/PlayerView.h"

namespace velmora {

void AppDelegate::applyMotion(const MotionFacts &facts)
{
    const MotionDecision decision = motionDecision(facts);
    if (decision.reduced != reducedMotion_)
        logLine(decision.reduced ? QStringLiteral("Motion: reduced (%1)").arg(decision.reason) : QStringLiteral("Motion: full"));
    reducedMotion_ = decision.reduced;
    if (player_)
        player_->title->setScrolls(!reducedMotion_);
    if (pill_)
        pill_->wave->setStill(reducedMotion_);
}

} // namespace velmora
