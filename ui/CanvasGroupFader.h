#pragma once
// Fades its canvas group in or out each time it is enabled: after `delayTime` seconds the alpha
// runs from one end to the other over `fadeDuration` seconds of game time.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CanvasGroup;

enum class FadeType { FADE_IN = 0, FADE_OUT = 1 };

class CanvasGroupFader : public Behaviour<CanvasGroupFader> {
public:
    FadeType type = FadeType::FADE_IN;
    float fadeDuration = 1.f;
    float delayTime = 0.f;
    float value = 0.f;  // progress, 0..1 during the fade

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The alpha for a progress value.
    float AlphaFor(float progress, float current) const;

private:
    Routine FadeRoutine();
    void Apply();
    Handle<CanvasGroup> group;
    RoutineHandle running;
};

}  // namespace vorn
