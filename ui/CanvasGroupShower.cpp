/*
 * Moves the alpha a step towards its end value each frame, with currentValue and velocity carrying
 * the motion between frames; each enable starts it afresh.
 */
#include "ui/CanvasGroupShower.h"

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace vorn {

void CanvasGroupShower::OnEnable() {
    group = Handle<CanvasGroup>(GetComponent<CanvasGroup>());
    currentValue = startValue;
    // SmoothDamp keeps its speed here between calls, so a leftover would disturb the next run.
    velocity = 0.f;
    if (CanvasGroup* g = group.Get()) g->alpha = currentValue;
}

void CanvasGroupShower::Update() {
    currentValue = SmoothDamp(currentValue, endValue, velocity, durationTime, Time::deltaTime);
    if (CanvasGroup* g = group.Get()) g->alpha = currentValue;
}

void CanvasGroupShower::OnDisable() {
    currentValue = startValue;
    if (CanvasGroup* g = group.Get()) g->alpha = startValue;
}

}  // namespace vorn
