#pragma once
// A traffic light post that stands fixed until the player's car (a body whose node is tagged
// "Player") hits it: then it gets a rigid body once, takes some of the car's momentum and
// falls and rolls as a physical object from then on.
#include "engine/Component.h"

namespace vorn {

class svetofor : public Behaviour<svetofor> {
public:
    bool triggered = false;
    float mass = 90.f;        // kg, once it falls
    float carryOver = 0.45f;  // share of the car's speed the post takes

    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace vorn
