#pragma once
// Marks a mesh of a car model whose mask colour follows the chosen body colour while painting.
#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class PaintRenderer : public Behaviour<PaintRenderer> {
public:
    Handle<MeshRenderer> selfRenderer;

    void Awake() override { selfRenderer = GetComponent<MeshRenderer>(); }
    // "_MaskColor" of the renderer's own material copy.
    void SetColor(const Color& color);
};

}  // namespace vorn
