#pragma once
// Sets shader colours of one material slot to their lit values a delay after its object is
// shown, and back to their unlit values when it is hidden (a hide before the delay cancels).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class DynamicShaderColors : public Behaviour<DynamicShaderColors> {
public:
    struct DynamicColor {
        std::string colorName = "_ShaderColorName";
        Color disabled = Color::Black();
        Color enabled = Color::White();
    };

    Handle<MeshRenderer> renderer;
    int materialIndex = 0;
    float delay = 0.f;
    std::vector<DynamicColor> colors;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine LightUp();
    void SetAll(bool lit);
    RoutineHandle pending;
};

}  // namespace vorn
