#pragma once
// Keeps a camera from being hidden behind walls: after every frame's updates it looks along the
// line from `target` to the camera and moves the camera onto the nearest solid surface on it.
// Trigger volumes do not count, nor bodies tagged `dontClipTag` (the player's own car).
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/physics/Physics.h"

namespace vorn {

class WallClip : public Behaviour<WallClip> {
public:
    Handle<Node> target;
    std::string dontClipTag = "Player";
    uint32_t layerMask = Physics::AllLayers;
    RaycastHit nearestHit;

    void WallClipEnable(bool on) { SetEnabled(on); }
    void SetTarget(Node* t) { target = Handle<Node>(t); }
    void LateUpdate() override;
    // The nearest hit on the line that clips, false when the line is clear.
    bool FindClip(const Vec3& from, const Vec3& to, RaycastHit& hit) const;
};

}  // namespace vorn
