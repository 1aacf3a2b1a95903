#pragma once
// Projects its material's main texture ("_MainTex", tinted by "_Color") onto the objects in
// front of it, along its node's forward axis. The decal preview of the paint workshop uses an
// orthographic projector; a negative orthographicSize mirrors the picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

class Material;

class Projector : public Behaviour<Projector> {
public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.f;
    float fieldOfView = 60.f;  // vertical, degrees (perspective)
    float aspectRatio = 1.f;
    bool orthographic = false;
    float orthographicSize = 10.f;  // half the projected height in world units
    std::shared_ptr<Material> material;
    uint32_t ignoreLayers = 0;  // objects on these layers receive nothing

    // World to projector clip space: x, y in -1..1 inside the picture, z in -1..1 between the
    // clip planes.
    Mat4 ViewProjection() const;

    // Running projectors of the scene, in scene order.
    static std::vector<Projector*> AllProjectors();
};

}  // namespace vorn
