#pragma once
// A panel that fades in, stays, fades out and then switches its node off. Enabling it again
// starts over from transparent. The opacity lives on a CanvasGroup on the same node.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CanvasGroup;

class TimedPopup : public Behaviour<TimedPopup> {
public:
    float durationSeconds = 60.f;  // at full opacity
    float fadeTime = 1.f;          // of the fade in, and of the fade out
    float timer = 0.f;             // fade position, seconds
    Handle<CanvasGroup> group;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Show();
    void SetOpacity();
    RoutineHandle routine;
};

}  // namespace vorn
