#pragma once
// Fires event lists set up in the scene when a body whose node's layer is in `mask` starts,
// keeps or ends a contact with this node's body.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class CollisionEvents : public Behaviour<CollisionEvents> {
public:
    uint32_t mask = 0;  // layer bits; empty: nothing fires
    // A contact starting slower than this (m/s) is a touch, not a hit: it fires no `enter`.
    float minRelativeSpeed = 0.f;
    // Only a contact the other body drove into fires `enter`: its own motion closed the gap more
    // than this body's did (a car backing into one standing behind it is not struck by it).
    bool onlyWhenStruck = false;
    UIEvent<> enter, stay, exit;

    // Whether the other body of the contact did more of the closing than this one, moving at
    // ownVelocity just before it.
    static bool StruckBy(const Vec3& ownVelocity, const Collision& collision);

    void FixedUpdate() override;

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

private:
    Vec3 ownVelocity{0.f};  // this body's, at the last physics step before the contact
};

}  // namespace vorn
