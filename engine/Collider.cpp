/*
 * Delivers trigger and collision events to the running components of a node, and registers
 * colliders with the physics world as they start and stop running. The physics side calls the two
 * dispatch functions with a phase, which selects the hook that EachRunning then calls on one
 * component after another.
 */
#include "engine/Collider.h"

#include "engine/Log.h"

namespace vorn {
namespace {

template <typename F>
void EachRunning(Node& n, F&& f) {
    auto comps = n.Components();
    for (auto& c : comps) {
        // Asked right before each call, so a component that an earlier handler disabled gets no
        // event.
        if (!c->IsRunning()) continue;
        // Caught per component, so one failing handler does not keep the event from the rest.
        try {
            f(*c);
        } catch (const std::exception& e) {
            Log::Error("Contact call of {} threw: {}", n.name, e.what());
        }
    }
}

}  // namespace

void DispatchTrigger(ContactPhase phase, Collider& self, Collider& other, Node* bodyNode) {
    auto call = [&](Component& c) {
        switch (phase) {
            case ContactPhase::Enter:
                c.OnTriggerEnter(other);
                break;
            case ContactPhase::Stay:
                c.OnTriggerStay(other);
                break;
            case ContactPhase::Exit:
                c.OnTriggerExit(other);
                break;
        }
    };
    if (Node* n = self.node()) EachRunning(*n, call);
    // Skipped when the body sits on the collider's own node, whose components would otherwise get
    // the event twice.
    if (bodyNode && bodyNode != self.node()) EachRunning(*bodyNode, call);
}

void DispatchCollision(ContactPhase phase, Node& self, const Collision& collision) {
    EachRunning(self, [&](Component& c) {
        switch (phase) {
            case ContactPhase::Enter:
                c.OnCollisionEnter(collision);
                break;
            case ContactPhase::Stay:
                c.OnCollisionStay(collision);
                break;
            case ContactPhase::Exit:
                c.OnCollisionExit(collision);
                break;
        }
    });
}

}  // namespace vorn

// ---- registration with the physics layer (engine/physics) ----
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

void Collider::OnEnable() {
    PhysicsWorld::Get().Enable(*this);
}

void Collider::OnDisable() {
    // Uses Find and its null check where OnEnable uses Get, so nothing is done when there is no
    // world to leave.
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Disable(*this);
}

std::unique_ptr<btCollisionShape> Collider::MakeShape(const Vec3&, Vec3&) const {
    return nullptr;
}

// A recorded compound body wins. Otherwise the nearest Rigidbody at or above the node decides
// alone: if it is not running the result is null, and the search does not go on to a higher one.
Rigidbody* Collider::attachedRigidbody() const {
    if (physics.compoundOf) return physics.compoundOf;
    for (const Node* p = node(); p; p = p->parent())
        if (auto* rb = p->GetComponent<Rigidbody>()) return rb->IsRunning() ? rb : nullptr;
    return nullptr;
}

void Collider::Rebuild() {
    if (!IsRunning()) return;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Disable(*this);
    w.Enable(*this);
}

}  // namespace vorn
