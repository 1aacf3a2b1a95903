#pragma once
// Puts a colour entry or a plain colour on a set of a car's renderers, into whichever shader
// property carries the paint colour.
#include <vector>

#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"
#include "garage/ColorState.h"

namespace vorn {

class CarPainter : public Behaviour<CarPainter> {
public:
    // Paint each renderer's own material copy instead of the shared material.
    bool useClone = false;
    // The material slot painted on every renderer.
    int materialIndex = 0;
    std::vector<Handle<MeshRenderer>> renderers;

    void SetColor(const ColorState& colorState);
    void SetColor(const Color& color);
    // By shader: the mask shaders take "_MaskColor", the colour-mask shaders their four
    // channels, any other shader its main colour.
    static void SetMaterialColor(Material& material, const Color& color);
};

}  // namespace vorn
