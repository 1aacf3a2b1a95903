#pragma once
// Lights the "_GlowColor" of a set of materials while its object is shown and puts the unlit
// glow (captured when created) back when it is hidden.
#include <vector>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace vorn {

class DynamicMaterials : public Behaviour<DynamicMaterials> {
public:
    static constexpr const char* GLOW_COLOR = "_GlowColor";

    struct DynamicColor {
        Color color = Color::White();         // lit
        Color defaultColor = Color::Black();  // unlit, captured when created
    };
    struct DynamicMaterial {
        MaterialPtr material;
        DynamicColor emissionColor;
    };

    std::vector<DynamicMaterial> dynamicMaterials;

    void Awake() override {
        for (auto& d : dynamicMaterials)
            if (d.material) d.emissionColor.defaultColor = d.material->GetColor(GLOW_COLOR);
    }
    void OnEnable() override {
        for (auto& d : dynamicMaterials)
            if (d.material) d.material->SetColor(GLOW_COLOR, d.emissionColor.color);
    }
    void OnDisable() override {
        for (auto& d : dynamicMaterials)
            if (d.material) d.material->SetColor(GLOW_COLOR, d.emissionColor.defaultColor);
    }
};

}  // namespace vorn
