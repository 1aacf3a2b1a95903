/*
 * Show is one routine that counts timer up past fadeTime, waits, and counts it back below 0, while
 * SetOpacity turns timer into alpha. The clamp there absorbs the overshoot at both ends.
 */
#include "ui/TimedPopup.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace vorn {

void TimedPopup::OnEnable() {
    group = Handle<CanvasGroup>(GetComponent<CanvasGroup>());
    if (CanvasGroup* g = group.Get()) g->alpha = 0.f;  // nothing shows before the fade starts
    routine = StartRoutine(Show());
}

void TimedPopup::OnDisable() {
    if (routine) StopRoutine(routine);
    routine = {};
}

void TimedPopup::SetOpacity() {
    if (CanvasGroup* g = group.Get())
        g->alpha =
            fadeTime > 0.f ? std::clamp(timer / fadeTime, 0.f, 1.f) : (timer >= 0 ? 1.f : 0.f);
}

Routine TimedPopup::Show() {
    co_await NextFrame();
    timer = 0.f;
    while (fadeTime >= timer) {
        timer += Time::fixedDeltaTime;
        SetOpacity();
        co_await NextPhysicsStep();
    }
    co_await WaitSeconds(durationSeconds);
    while (timer >= 0.f) {
        timer -= Time::fixedDeltaTime;
        SetOpacity();
        co_await NextPhysicsStep();
    }
    // Cleared before the node goes off, so OnDisable finds no handle and does not stop the routine
    // that caused it.
    routine = {};
    node()->SetActive(false);
}

}  // namespace vorn
