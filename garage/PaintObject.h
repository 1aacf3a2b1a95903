#pragma once
// Marks a mesh of a car model for decal painting: false for the meshes that receive strokes,
// true for the meshes shown only while the car is not being painted.
#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class PaintObject : public Behaviour<PaintObject> {
public:
    bool ignorePainting = false;

    MeshRenderer* getRenderer() const { return GetComponent<MeshRenderer>(); }
};

}  // namespace vorn
