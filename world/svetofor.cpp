#include "world/svetofor.h"

#include "core/Constants.h"
#include "engine/Collider.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

void svetofor::OnCollisionEnter(const Collision& collision) {
    if (triggered || !collision.node || collision.node->tag != Constants::PLAYER_TAG) return;
    triggered = true;
    if (node()->GetComponent<Rigidbody>()) return;  // someone made it a body already
    if (onKnocked) onKnocked(*node());
    auto* rb = node()->AddComponent<Rigidbody>();
    rb->mass = mass;
    rb->angularDrag = 0.4f;
    // The post's weight sits in its column, not at its foot, so it tips like a post.
    if (auto* box = node()->GetComponent<BoxCollider>()) rb->centerOfMass = box->center * 0.8f;
    // relativeVelocity is the post's minus the car's: the car's push is its opposite.
    const Vec3 carVelocity = -collision.relativeVelocity;
    if (auto* car = collision.node->GetComponent<Rigidbody>(); car && !car->isKinematic)
        car->SetVelocity(carVelocity * carKeeps);
    Vec3 push = carVelocity * carryOver;
    push.y = 0.f;
    rb->SetVelocity(push);
    Vec3 axis = glm::cross(Vec3(0.f, 1.f, 0.f), push);
    if (glm::dot(axis, axis) > 1e-6f) rb->SetAngularVelocity(axis * 0.6f);
    Log::Info("Traffic light \"{}\" knocked over at {:.0f} km/h", node()->name,
              collision.relativeSpeed * 3.6f);
}

}  // namespace vorn
