#pragma once
// Keeps its node over another one (a direction arrow above the player's car), without taking
// the target's rotation. With no target set it follows the car tagged "Player". A node with a
// (kinematic) body is moved by the physics step instead, turning with the target: a volume that
// rides along with a car without being part of the car's own body.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class FollowNode : public Behaviour<FollowNode> {
public:
    Handle<Node> target;
    Vec3 offset{0.f, 3.2f, 0.f};
    bool offsetAlongTarget = false;  // true: offset turns with the target (a point ahead of it)

    void FixedUpdate() override;
    void LateUpdate() override;
};

}  // namespace vorn
