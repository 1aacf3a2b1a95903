#pragma once
// Colliders and contact dispatch. The physics layer owns shapes and bodies; it reports contacts
// here after each step, and the engine calls enter / stay / leave on the running components of
// both nodes.
#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

class Collider : public Behaviour<Collider> {
public:
    bool isTrigger = false;
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    Node* node = nullptr;          // the other collider's node
    Vec3 point{0.f};
    Vec3 normal{0.f};
    Vec3 relativeVelocity{0.f};
};

enum class ContactPhase { Enter, Stay, Exit };

// Calls the trigger hook on every running component of self's node (and of its body's node,
// when the collider belongs to a compound body below it).
void DispatchTrigger(ContactPhase phase, Collider& self, Collider& other, Node* bodyNode = nullptr);
void DispatchCollision(ContactPhase phase, Node& self, const Collision& collision);

}  // namespace vorn
