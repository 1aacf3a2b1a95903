#pragma once
// Mirrors its camera's picture left to right (with the default `invertVector`), as a real
// mirror shows the road: the projection is scaled by `invertVector` before each cull, and
// back faces are culled with the winding flipped while the camera draws.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Camera.h"

namespace vorn {

class CameraInverter : public Behaviour<CameraInverter>, public CameraCallbacks {
public:
    Vec3 invertVector{-1.f, 1.f, 1.f};
    Mat4 baseMat{1.f};
    Handle<Camera> cam;  // the camera on its node when unset

    void Start() override;
    void OnDisable() override;

    void OnPreCull(Camera& camera) override;
    void OnPreRender(Camera& camera) override;
    void OnPostRender(Camera& camera) override;

private:
    float baseAspect = 0.f;
};

}  // namespace vorn
