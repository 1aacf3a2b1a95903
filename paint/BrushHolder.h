#pragma once
// The brush pickup in the driving level: a picture of the brush to be won over a trigger volume.
// The player's car driving into the volume collects it (BrushUnlockController::OnPickedUp).
#include <cstdint>

#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

class BrushUnlockController;

class BrushHolder : public Behaviour<BrushHolder> {
public:
    // Shows the brush: its material's main texture becomes the brush picture.
    Handle<MeshRenderer> image;
    Handle<BrushUnlockController> controller;
    uint32_t collisionMask = 0xFFFFFFFFu;  // layers of what collects it

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace vorn
