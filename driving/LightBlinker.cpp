/*
 * Toggles the light from an endless routine that lives from enable to disable. Without a light no
 * routine starts.
 */
#include "driving/LightBlinker.h"

#include "engine/Node.h"
#include "engine/render/Light.h"

namespace vorn {

void LightBlinker::Awake() {
    target = Handle<Light>(GetComponent<Light>());
}

void LightBlinker::OnEnable() {
    Light* l = target.Get();
    if (!l) return;
    // Each run starts dark, so the first flash comes after one `duration`.
    l->SetEnabled(false);
    routine = StartRoutine(Blink());
}

void LightBlinker::OnDisable() {
    if (Light* l = target.Get()) l->SetEnabled(false);
    // The loop never ends by itself, so it must be stopped here.
    if (routine) StopRoutine(routine);
    routine = {};
}

Routine LightBlinker::Blink() {
    for (;;) {
        co_await WaitSeconds(duration);
        if (Light* l = target.Get()) l->SetEnabled(!l->enabled());
    }
}

}  // namespace vorn
