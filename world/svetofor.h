#pragma once
// A traffic light post that stands fixed until the player's car (a body whose node is tagged
// "Player") hits it: then it gets a rigid body once, takes some of the car's momentum and
// falls and rolls as a physical object from then on. The first hit met a fixed post and would
// stop the car dead, so the car gets most of its speed back: it knocks the post down and goes on.
// onKnocked runs once, at the hit, while the post still stands as it was (before its body).
#include <functional>

#include "engine/Component.h"

namespace vorn {

class svetofor : public Behaviour<svetofor> {
public:
    bool triggered = false;
    float mass = 90.f;        // kg, once it falls
    float carryOver = 0.45f;  // share of the car's speed the post takes
    float carKeeps = 0.7f;    // share of its speed the car keeps
    std::function<void(Node& post)> onKnocked;

    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace vorn
