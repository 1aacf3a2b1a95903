#pragma once
// Fires event lists set up in the scene when a body whose node's layer is in `mask` starts,
// keeps or ends a contact with this node's body.
#include <cstdint>

#include "engine/Component.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class CollisionEvents : public Behaviour<CollisionEvents> {
public:
    uint32_t mask = 0;  // layer bits; empty: nothing fires
    // A contact starting slower than this (m/s) is a touch, not a hit: it fires no `enter`.
    float minRelativeSpeed = 0.f;
    UIEvent<> enter, stay, exit;

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
};

}  // namespace vorn
