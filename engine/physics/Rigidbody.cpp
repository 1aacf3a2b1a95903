/*
 * Lets game code drive a simulated body whether or not that body exists yet. Calls that need one
 * go through body(): with a live Bullet body they act on it at once, and without one velocities
 * are kept in the pending fields while forces are dropped. Changes to mass or the kinematic flag
 * only mark the body dirty for the world to pick up. Moves go through the shared physics.object
 * record, as a target for kinematic bodies and as an immediate teleport for others.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsInternal.h"

namespace vorn {
namespace {
// The record can outlast its place in the simulation, so a removed one counts as having no body.
btRigidBody* Live(const PhysicsLink& link) {
    return link.object && !link.object->removed ? link.object->object.get() : nullptr;
}
}  // namespace

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().Enable(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Disable(*this);
}

btRigidBody* Rigidbody::body() {
    return Live(physics);
}
const btRigidBody* Rigidbody::body() const {
    return Live(physics);
}

Vec3 Rigidbody::velocity() const {
    auto* b = body();
    return b ? ToVec(b->getLinearVelocity()) : pendingVelocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    // Stored even when a body exists; without one, velocity() reads this value back.
    pendingVelocity = v;
    if (auto* b = body()) {
        b->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, and a sleeping body would not
        // move.
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    auto* b = body();
    return b ? ToVec(b->getAngularVelocity()) : pendingAngular;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    pendingAngular = w;
    if (auto* b = body()) {
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (isKinematic == kinematic) return;
    isKinematic = kinematic;
    if (physics.object) {
        // Copied right away because MovePosition and MoveRotation choose their path by this flag.
        physics.object->kinematic = kinematic;
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->MarkDirty(*this);
    }
}

void Rigidbody::SetMass(float value) {
    mass = value;
    if (physics.object)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->MarkDirty(*this);
}

void Rigidbody::AddForce(const Vec3& force) {
    if (auto* b = body()) {
        b->applyCentralForce(ToBt(force));
        b->activate(true);
    }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint) {
    if (auto* b = body()) {
        // Bullet wants the lever arm from the centre of mass: centre (1,0,0) and point (1,2,0)
        // give (0,2,0).
        b->applyForce(ToBt(force), ToBt(worldPoint) - b->getCenterOfMassPosition());
        b->activate(true);
    }
}

void Rigidbody::AddTorque(const Vec3& torque) {
    if (auto* b = body()) {
        b->applyTorque(ToBt(torque));
        b->activate(true);
    }
}

void Rigidbody::MovePosition(const Vec3& p) {
    auto& o = physics.object;
    if (!o) {
        node()->SetPosition(p);
        return;
    }
    // The first target since the last reset takes its other half from the current pose; a rotation
    // already set by MoveRotation is kept.
    if (!o->hasTarget) o->targetRot = rotation();
    o->hasTarget = true;
    o->targetPos = p;
    if (!o->kinematic) Teleport(p, o->targetRot);
}

void Rigidbody::MoveRotation(const Quat& r) {
    auto& o = physics.object;
    if (!o) {
        node()->SetRotation(r);
        return;
    }
    if (!o->hasTarget) o->targetPos = position();
    o->hasTarget = true;
    o->targetRot = r;
    if (!o->kinematic) Teleport(o->targetPos, r);
}

void Rigidbody::Teleport(const Vec3& p, const Quat& r) {
    Node& n = *node();
    n.SetPosition(p);
    n.SetRotation(r);
    pendingVelocity = pendingAngular = Vec3(0);
    auto& o = physics.object;
    if (!o || o->removed) return;
    btRigidBody& b = *o->object;
    // offset leads from the node's pose to that of the Bullet body.
    b.setWorldTransform(ToBt(p, r) * o->offset);
    b.setInterpolationWorldTransform(b.getWorldTransform());
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    b.activate(true);
    // With both step poses equal, interpolation has no path to sweep from the old place.
    o->prevPos = o->currPos = p;
    o->prevRot = o->currRot = r;
    // Read back from the node because these are local poses, while p and r are in world space.
    o->writtenPos = n.localPosition;
    o->writtenRot = n.localRotation;
    o->settled = true;
    o->hasTarget = false;
}

Vec3 Rigidbody::position() const {
    auto& o = physics.object;
    return o ? o->currPos : node()->position();
}

Quat Rigidbody::rotation() const {
    auto& o = physics.object;
    return o ? o->currRot : node()->rotation();
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
    auto* b = body();
    if (!b) return pendingVelocity;
    // Adds the spin's share: angular (0,2,0) at arm (1,0,0) adds (0,0,-2).
    return ToVec(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

bool Rigidbody::IsSleeping() const {
    auto* b = body();
    return b && !b->isActive();
}

void Rigidbody::WakeUp() {
    if (auto* b = body()) b->activate(true);
}

}  // namespace vorn
