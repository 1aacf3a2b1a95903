#include "garage/ThumbReach.h"

#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "interactive/InteractiveThumb.h"

namespace vorn {

Vec3 ThumbReach::CentreFor(const Vec3& target, const Vec3& viewer, float offset) {
    Vec3 out = viewer - target;
    out.y = 0.f;
    const float length = glm::length(out);
    // Straight above the car every side is in view: the sphere stays on the car.
    if (length < 1e-3f) return target;
    return target + out * (offset / length);
}

void ThumbReach::Awake() {
    auto* body = GetComponent<Rigidbody>();
    if (!body) body = node()->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* s = GetComponent<SphereCollider>();
    if (!s) s = node()->AddComponent<SphereCollider>();
    s->radius = radius;
    sphere = Handle<SphereCollider>(s);
    if (!GetComponent<PlayerBehaviour>()) node()->AddComponent<PlayerBehaviour>();
}

void ThumbReach::LateUpdate() {
    Node* t = target.Get();
    Node* v = viewer.Get();
    if (!t || !v) return;
    node()->SetPosition(CentreFor(t->position(), v->position(), offset));
}

}  // namespace vorn
