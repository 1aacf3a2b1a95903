/*
 * Lights a material slot's shader colours after a delay. OnDisable stops the waiting routine
 * before it sets the unlit values, so that LightUp does not relight a hidden object.
 */
#include "garage/DynamicShaderColors.h"

namespace vorn {

void DynamicShaderColors::OnEnable() {
    pending = StartRoutine(LightUp());
}

void DynamicShaderColors::OnDisable() {
    if (pending) StopRoutine(pending);
    pending = {};
    SetAll(false);
}

Routine DynamicShaderColors::LightUp() {
    co_await WaitSeconds(delay);
    SetAll(true);
}

void DynamicShaderColors::SetAll(bool lit) {
    if (!renderer) return;
    auto m = renderer->GetMaterial(materialIndex);
    if (!m) return;
    for (auto& c : colors) m->SetColor(c.colorName, lit ? c.enabled : c.disabled);
}

}  // namespace vorn
