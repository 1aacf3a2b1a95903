// Physics objects of colliders and bodies: built from the components, put into and taken
// out of the Bullet world. Sync brings the pending changes in before a step or a cast.
#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace vorn {

Vec3 WorldScale(const Node& n) {
    Mat4 m = n.localToWorld();
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

Vec3 PhysicsObject::VelocityAt(const btVector3& p) const {
    if (kind != Kind::Body || !object) return Vec3(0);
    btVector3 rel = p - object->getCenterOfMassPosition();
    return ToVec(preLinear + preAngular.cross(rel));
}

void PhysicsWorld::Impl::RemoveFromWorld(PhysicsObject& o) {
    if (o.removed) return;
    o.removed = true;
    for (auto* a : o.actions) world->removeAction(a);
    o.actions.clear();
    if (o.object) world->removeRigidBody(o.object.get());
}

void PhysicsWorld::Impl::Erase(std::vector<ObjectPtr>& list, const PhysicsObject* o) {
    std::erase_if(list, [&](const ObjectPtr& p) { return p.get() == o; });
}

void PhysicsWorld::Impl::AddToWorld(PhysicsObject& o) {
    world->addRigidBody(o.object.get(), btBroadphaseProxy::DefaultFilter,
                        btBroadphaseProxy::AllFilter);
}

Rigidbody* PhysicsWorld::Impl::RunningBodyAbove(const Node* n) {
    for (const Node* p = n; p; p = p->parent())
        if (auto* rb = p->GetComponent<Rigidbody>()) return rb->IsRunning() ? rb : nullptr;
    return nullptr;
}

ObjectPtr PhysicsWorld::Impl::MakeSingle(Collider& c, PhysicsObject::Kind kind, Rigidbody* rideOn) {
    Node& n = *c.node();
    Vec3 centre{0};
    auto shape = c.MakeShape(WorldScale(n), centre);
    if (!shape) return nullptr;
    auto o = std::make_shared<PhysicsObject>();
    o->kind = kind;
    o->node = &n;
    o->collider = &c;
    o->body = rideOn;
    o->offset = btTransform(btQuaternion::getIdentity(), ToBt(centre));
    o->shape = std::move(shape);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, o->shape.get());
    o->object = std::make_unique<btRigidBody>(info);
    o->object->setUserPointer(o.get());
    if (kind == PhysicsObject::Kind::Trigger)
        o->object->setCollisionFlags(o->object->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (rideOn) {
        // Moved with its body every step.
        o->object->setCollisionFlags(o->object->getCollisionFlags() |
                                     btCollisionObject::CF_KINEMATIC_OBJECT);
        o->object->setActivationState(DISABLE_DEACTIVATION);
        o->layer = rideOn->node()->layer;
        Node& bn = *rideOn->node();
        btTransform bodyFrame = ToBt(bn.position(), bn.rotation());
        o->follow = bodyFrame.inverse() * ToBt(n.position(), n.rotation()) * o->offset;
    } else {
        o->layer = n.layer;
    }
    o->lastNodePos = n.position();
    o->lastNodeRot = n.rotation();
    o->object->setWorldTransform(ToBt(o->lastNodePos, o->lastNodeRot) * o->offset);
    c.physics.object = o;
    AddToWorld(*o);
    return o;
}

void PhysicsWorld::Impl::BuildCompound(Rigidbody& rb, PhysicsObject& o) {
    Node& bn = *rb.node();
    Vec3 bodyPos = bn.position();
    Quat bodyRot = bn.rotation();
    Quat inv = glm::inverse(bodyRot);
    Vec3 com = inv * (bn.TransformPoint(rb.centerOfMass) - bodyPos);
    o.offset = btTransform(btQuaternion::getIdentity(), ToBt(com));
    btTransform toCom = o.offset.inverse();

    for (Collider* c : o.parts) c->physics.compoundOf = nullptr;
    o.parts.clear();
    o.childShapes.clear();
    auto compound = std::make_unique<btCompoundShape>(false);
    for (Collider* c : bn.GetComponentsInChildren<Collider>()) {
        if (c->isTrigger || !c->IsRunning() || RunningBodyAbove(c->node()) != &rb) continue;
        Node& cn = *c->node();
        Vec3 centre{0};
        auto shape = c->MakeShape(WorldScale(cn), centre);
        if (!shape) continue;
        if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) continue;  // hull instead
        if (c->physics.object) Detach(*c);  // it was static before the body came
        btTransform rel(ToBt(inv * cn.rotation()), ToBt(inv * (cn.position() - bodyPos)));
        compound->addChildShape(
            toCom * rel * btTransform(btQuaternion::getIdentity(), ToBt(centre)), shape.get());
        o.childShapes.push_back(std::move(shape));
        o.parts.push_back(c);
        c->physics.compoundOf = &rb;
        c->physics.pending = false;
    }
    btVector3 inertia(0, 0, 0);
    float mass = o.kinematic ? 0.f : std::max(rb.mass, 1e-4f);
    if (mass > 0) {
        if (compound->getNumChildShapes() > 0)
            compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
    o.object->setCollisionShape(compound.get());
    o.object->setMassProps(mass, inertia);
    o.object->updateInertiaTensor();
    o.shape = std::move(compound);
}

void PhysicsWorld::Impl::CreateBody(Rigidbody& rb) {
    auto o = std::make_shared<PhysicsObject>();
    o->kind = PhysicsObject::Kind::Body;
    o->node = rb.node();
    o->body = &rb;
    o->kinematic = rb.isKinematic;
    o->layer = rb.node()->layer;
    auto placeholder = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, placeholder.get());
    o->object = std::make_unique<btRigidBody>(info);
    o->shape = std::move(placeholder);
    o->object->setUserPointer(o.get());
    rb.physics.object = o;
    BuildCompound(rb, *o);
    ApplyKinematic(*o);
    Node& n = *rb.node();
    o->prevPos = o->currPos = n.position();
    o->prevRot = o->currRot = n.rotation();
    o->object->setWorldTransform(ToBt(o->currPos, o->currRot) * o->offset);
    o->object->setInterpolationWorldTransform(o->object->getWorldTransform());
    AddToWorld(*o);
    o->object->setLinearVelocity(ToBt(rb.pendingVelocity));
    o->object->setAngularVelocity(ToBt(rb.pendingAngular));
    o->writtenPos = n.localPosition;
    o->writtenRot = n.localRotation;
    o->settled = true;
    ApplyBodySettings(*o, true);
    bodies.push_back(o);
}

void PhysicsWorld::Impl::ApplyKinematic(PhysicsObject& o) {
    auto* b = o.object.get();
    int flags = b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (o.kinematic) {
        b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
    } else {
        b->setCollisionFlags(flags);
        b->forceActivationState(ACTIVE_TAG);
    }
}

void PhysicsWorld::Impl::ApplyBodySettings(PhysicsObject& o, bool force) {
    Rigidbody& rb = *o.body;
    if (force || rb.drag != o.appliedDrag || rb.angularDrag != o.appliedAngularDrag) {
        o.appliedDrag = rb.drag;
        o.appliedAngularDrag = rb.angularDrag;
        o.object->setDamping(1.f - std::exp(-std::max(rb.drag, 0.f)),
                             1.f - std::exp(-std::max(rb.angularDrag, 0.f)));
    }
    if (force || rb.useGravity != o.appliedGravity) {
        o.appliedGravity = rb.useGravity;
        int f = o.object->getFlags();
        o.object->setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY)
                                         : (f | BT_DISABLE_WORLD_GRAVITY));
        o.object->setGravity(rb.useGravity ? ToBt(appliedGravity) : btVector3(0, 0, 0));
    }
}

// Takes a collider's own object out of the world; its contacts end at the next step.
void PhysicsWorld::Impl::Detach(Collider& c) {
    auto o = std::move(c.physics.object);
    c.physics.object.reset();
    if (!o) return;
    RemoveFromWorld(*o);
    Erase(triggers, o.get());
    Erase(statics, o.get());
}

void PhysicsWorld::Impl::CleanPairs(PhysicsObject& o) {
    if (o.object && o.object->getBroadphaseHandle())
        world->getPairCache()->cleanProxyFromPairs(o.object->getBroadphaseHandle(),
                                                   dispatcher.get());
}

void PhysicsWorld::Impl::Sync() {
    if (!pendingBodies.empty()) {
        auto list = std::move(pendingBodies);
        pendingBodies.clear();
        for (Rigidbody* rb : list)
            if (rb->IsRunning() && !rb->physics.object && rb->physics.pending) {
                rb->physics.pending = false;
                CreateBody(*rb);
            }
    }
    if (!pendingColliders.empty()) {
        auto list = std::move(pendingColliders);
        pendingColliders.clear();
        for (Collider* c : list) {
            if (!c->IsRunning() || !c->physics.pending) continue;
            c->physics.pending = false;
            Rigidbody* rb = RunningBodyAbove(c->node());
            if (rb && !rb->physics.object) rb = nullptr;
            if (c->isTrigger) {
                if (auto o = MakeSingle(*c, PhysicsObject::Kind::Trigger, rb))
                    triggers.push_back(o);
            } else if (rb) {
                MarkDirty(*rb);
            } else if (auto o = MakeSingle(*c, PhysicsObject::Kind::Static, nullptr)) {
                statics.push_back(o);
            }
        }
    }
    if (!dirtyBodies.empty()) {
        auto list = std::move(dirtyBodies);
        dirtyBodies.clear();
        for (Rigidbody* rb : list) {
            auto& o = rb->physics.object;
            if (!o || o->removed) continue;
            world->removeRigidBody(o->object.get());
            BuildCompound(*rb, *o);
            AddToWorld(*o);
            o->object->activate(true);
        }
    }
}

void PhysicsWorld::Impl::MarkDirty(Rigidbody& rb) {
    if (std::find(dirtyBodies.begin(), dirtyBodies.end(), &rb) == dirtyBodies.end())
        dirtyBodies.push_back(&rb);
}

}  // namespace vorn
