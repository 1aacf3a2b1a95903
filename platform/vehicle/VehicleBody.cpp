// What the car shows of its physics: visual wheels that steer, spin and follow the suspension,
// and dents in the body mesh after hard contacts.
#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControllerInternal.h"

namespace vorn {

using namespace vehicle_detail;

void VehicleController::UpdateWheelsVisual() {
    if (!st || !st->vehicle) return;
    btRaycastVehicle& v = *st->vehicle;
    for (int i = 0; i < int(st->wheels.size()) && i < v.getNumWheels(); ++i) {
        Node* n = st->wheels[size_t(i)].node.Get();
        if (!n) continue;
        const btWheelInfo& w = v.getWheelInfo(i);
        auto& wd = st->wheels[size_t(i)];
        float offset = (kRestLength - st->sag) - w.m_raycastInfo.m_suspensionLength;
        if (!w.m_raycastInfo.m_isInContact) offset = -(st->sag + figures.suspensionTravel) * 0.5f;
        n->localPosition.y = wd.baseY + offset;
        Quat yaw = glm::angleAxis(glm::radians(-float(w.m_steering == 0 ? 0 : st->steerAngleDeg)),
                                  Vec3(0, 1, 0));
        Quat spin = glm::angleAxis(float(w.m_rotation), Vec3(1, 0, 0));
        n->localRotation = yaw * spin * wd.baseRot;
    }
}

// ---- damage ----

void VehicleController::OnCollisionEnter(const Collision& c) {
    if (!useDamage || !st || c.relativeSpeed < kDentSpeed) return;
    float depth = std::min(0.04f * (c.relativeSpeed - kDentSpeed) + 0.03f, 0.3f);
    Dent(c.point, c.normal, depth);
}

void VehicleController::Dent(const Vec3& worldPoint, const Vec3& worldDirection, float depth) {
    MeshRenderer* r = st->bodyRenderer.Get();
    if (!r || !r->mesh) return;
    if (!st->dentedBody) {
        st->originalBody = r->mesh;
        st->dentedBody = std::make_shared<Mesh>(*r->mesh);
        r->mesh = st->dentedBody;
    }
    Node& bodyNode = *r->node();
    Vec3 local = bodyNode.InverseTransformPoint(worldPoint);
    Vec3 dir = glm::inverse(bodyNode.rotation()) * worldDirection;
    if (glm::length(dir) < 1e-4f) return;
    dir = glm::normalize(dir);
    float radius = 0.45f + depth * 2;
    auto& verts = st->dentedBody->vertices;
    // The contact point lies on the other shape's surface; start from the nearest vertex.
    float best = 1e9f;
    for (const Vec3& p : verts) best = std::min(best, glm::distance(p, local));
    if (best > 1.5f) return;
    bool changed = false;
    for (Vec3& p : verts) {
        float d = glm::distance(p, local) - best;
        if (d > radius) continue;
        float fall = 1 - d / radius;
        p += dir * (depth * fall * fall);
        changed = true;
    }
    if (!changed) return;
    st->damageTotal += depth;
    st->dentedBody->MarkChanged();
}

void VehicleController::RepairDamage() {
    if (!st) return;
    if (MeshRenderer* r = st->bodyRenderer.Get(); r && st->originalBody) r->mesh = st->originalBody;
    st->dentedBody.reset();
    st->originalBody.reset();
    st->damageTotal = 0;
}

float VehicleController::damage() const {
    return st ? st->damageTotal : 0;
}

}  // namespace vorn
