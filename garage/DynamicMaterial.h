#pragma once
// Swaps a renderer's material while its object is shown (lit lamp glass and the like).
#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class DynamicMaterial : public Behaviour<DynamicMaterial> {
public:
    Handle<MeshRenderer> meshRenderer;
    MaterialPtr activeMaterial;
    MaterialPtr defaultMaterial;

    void OnEnable() override {
        if (meshRenderer) meshRenderer->SetSharedMaterial(activeMaterial);
    }
    void OnDisable() override {
        if (meshRenderer) meshRenderer->SetSharedMaterial(defaultMaterial);
    }
};

}  // namespace vorn
