#pragma once
// Recolours the body mesh on its own object (for randomised street and showroom cars).
#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class CarColorChanger : public Behaviour<CarColorChanger> {
public:
    Handle<MeshRenderer> meshRenderer;

    void Awake() override;
    // Paints the renderer's own material; nothing without a renderer.
    void SetColor(const Color& color);
};

}  // namespace vorn
