#pragma once
// Marks a mesh renderer of a car model and the material slot that matters on it.
#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class RendererHolder : public Behaviour<RendererHolder> {
public:
    int materialIndex = 0;

    // The mesh renderer on this holder's own scene object (null when it has none).
    MeshRenderer* Renderer() const { return GetComponent<MeshRenderer>(); }
};

}  // namespace vorn
