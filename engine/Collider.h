#pragma once
// Colliders and contact dispatch. The physics layer (engine/physics) owns shapes and bodies; it
// reports contacts here after each step, and the engine calls enter / stay / leave on the running
// components of both nodes. Concrete shapes are in engine/physics/Colliders.h.
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

class btCollisionShape;

namespace vorn {

class Rigidbody;
struct PhysicsObject;

// The physics layer's bookkeeping on a component. Never copied: a clone registers afresh.
struct PhysicsLink {
    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) { return *this; }
    std::shared_ptr<PhysicsObject> object;  // own collision object (static, trigger or body)
    Rigidbody* compoundOf = nullptr;        // body whose compound shape holds this collider
    bool pending = false;                   // waiting for the next sync to get an object
};

// A collider on a node without a Rigidbody above it is static (or a trigger volume). Colliders on
// the nodes of a Rigidbody's subtree make up that body's compound shape; triggers there follow
// the body. Layers come from the node that owns the collision object (the body's node for a
// compound).
class Collider : public Behaviour<Collider> {
public:
    bool isTrigger = false;

    void OnEnable() override;
    void OnDisable() override;

    // The body this collider belongs to (null: static or free trigger).
    Rigidbody* attachedRigidbody() const;
    // A shape for the collider at the node's world scale, centred on the collider's own centre
    // (offset returns that centre in the node's unscaled frame). Null: no shape (base class).
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& offset) const;
    // Call after changing the shape's fields on a running collider.
    void Rebuild();

    PhysicsLink physics;
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    Node* node = nullptr;          // the other collider's node (its body's node for a compound)
    Vec3 point{0.f};               // world contact point (mean of the manifold's points)
    Vec3 normal{0.f};              // world normal, pointing from the other towards this node
    Vec3 relativeVelocity{0.f};    // this node's velocity minus the other's at the point, m/s
    float relativeSpeed = 0;       // |relativeVelocity| just before the impact, m/s
};

enum class ContactPhase { Enter, Stay, Exit };

// Calls the trigger hook on every running component of self's node (and of its body's node,
// when the collider belongs to a compound body below it).
void DispatchTrigger(ContactPhase phase, Collider& self, Collider& other, Node* bodyNode = nullptr);
void DispatchCollision(ContactPhase phase, Node& self, const Collision& collision);

}  // namespace vorn
