#include "world/CanvasBillboard.h"

#include <cmath>

#include "engine/Node.h"

namespace vorn {

Node* CanvasBillboard::mainTransform() const {
    if (useCustomTransform) return customTransform.Get();
    return node();
}

// After every frame: the camera it usually faces has moved by then.
void CanvasBillboard::LateUpdate() {
    Node* target = lookTransform.Get();
    Node* from = mainTransform();
    Node* self = selfTransform ? selfTransform.Get() : node();
    if (!target || !from || !self) return;
    Vec3 d = target->position() - from->position();
    if (keepUpright) d.y = 0.f;
    if (glm::dot(d, d) < 1e-8f) return;
    d = glm::normalize(d);
    if (std::abs(d.y) > 0.999f) return;  // straight above or below: no heading to take
    self->SetRotation(glm::quatLookAtLH(d, Vec3(0.f, 1.f, 0.f)));
}

}  // namespace vorn
