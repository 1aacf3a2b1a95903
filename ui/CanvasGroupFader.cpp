/*
 * Runs a fade as a routine that starts over on every enable and is stopped on disable. The routine
 * advances the progress value, and Apply turns it into an alpha for the group.
 */
#include "ui/CanvasGroupFader.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace vorn {

void CanvasGroupFader::Awake() {
    group = Handle<CanvasGroup>(GetComponent<CanvasGroup>());
    if (!group) Log::Warning("CanvasGroupFader: {} has no canvas group to fade", gameObject().name);
}

void CanvasGroupFader::OnEnable() {
    value = 0.f;
    running = StartRoutine(FadeRoutine());
}

void CanvasGroupFader::OnDisable() {
    if (running) StopRoutine(running);
    running = {};
}

float CanvasGroupFader::AlphaFor(float progress, float current) const {
    const float v = std::clamp(progress, 0.f, 1.f);
    switch (type) {
        case FadeType::FADE_IN:
            return v;
        case FadeType::FADE_OUT:
            return 1.f - v;
    }
    // Reached only with a type outside the enumerators; the alpha then stays as it is.
    return current;
}

void CanvasGroupFader::Apply() {
    if (CanvasGroup* g = group.Get()) g->alpha = AlphaFor(value, g->alpha);
}

Routine CanvasGroupFader::FadeRoutine() {
    // Sets the starting alpha before the delay, so a fade-in is already invisible while it waits.
    Apply();
    co_await WaitSeconds(delayTime);
    while (true) {
        Apply();
        // Tested after Apply, so the step that passes 1 is still shown, clamped to the exact end.
        if (value < 0.f || value > 1.f) break;
        co_await NextFrame();
        // The lower bound prevents division by zero; a duration of 0 finishes in about one frame.
        value += Time::deltaTime / std::max(fadeDuration, 1e-4f);
    }
}

}  // namespace vorn
