#pragma once
// Eases its canvas group's alpha from `startValue` to `endValue` while enabled (critically
// damped, about `durationTime` seconds), and puts it back to `startValue` when disabled.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CanvasGroup;

class CanvasGroupShower : public Behaviour<CanvasGroupShower> {
public:
    Handle<CanvasGroup> group;
    float durationTime = 1.f;
    float startValue = 0.f;
    float endValue = 1.f;
    float velocity = 0.f;
    float currentValue = 0.f;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
};

}  // namespace vorn
