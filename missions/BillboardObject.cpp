/*
 * Awake picks the reference point once, and each physics step turns the node along the line from
 * there to lookTransform.
 */
#include "missions/BillboardObject.h"

#include <cmath>

#include "engine/Node.h"

namespace vorn {

void BillboardObject::Awake() {
    selfTransform = Handle<Node>(node());
    mainTransform = useCustomTransform && customTransform ? customTransform : selfTransform;
}

void BillboardObject::FixedUpdate() {
    Node* target = lookTransform.Get();
    Node* from = mainTransform ? mainTransform.Get() : node();
    if (!target || !from) return;
    Vec3 dir = target->position() - from->position();
    // A near-zero vector has no direction to normalize, so the old rotation stays.
    if (glm::length(dir) < 1e-4f) return;
    dir = glm::normalize(dir);
    Vec3 up(0.f, 1.f, 0.f);
    // Looking almost straight up or down (within about 0.8 degrees) would leave no sideways axis
    // with a vertical up.
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = Vec3(0.f, 0.f, 1.f);
    node()->SetRotation(glm::quatLookAtLH(dir, up));
}

}  // namespace vorn
