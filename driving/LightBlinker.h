#pragma once
// A light source that blinks while this component is enabled, `duration` seconds on and off.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Light;

class LightBlinker : public Behaviour<LightBlinker> {
public:
    float duration = 0.5f;
    Handle<Light> target;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Blink();
    RoutineHandle routine;
};

}  // namespace vorn
