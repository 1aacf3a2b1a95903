/*
 * Runs the physics step and keeps nodes and Bullet bodies in agreement. Enabling a collider or
 * body only queues it; Sync later builds the Bullet objects. Step then carries node changes into
 * bodies, lets Bullet simulate, stores the new poses and turns contact manifolds into enter, stay
 * and exit events, while Interpolate places nodes between the last two poses for drawing. A
 * PhysicsObject ties a Bullet object to its node and colliders. Contact pairs share ownership of
 * it, so a removed object lives on until its exit event has been delivered.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace vorn {

// Lengths are never negative, so mirroring is lost: a scale of (-1, 1, 1) comes back as (1, 1, 1).
Vec3 WorldScale(const Node& n) {
    Mat4 m = n.localToWorld();
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

// Uses the velocities saved by PreStep, since by the time contacts are read the solver has already
// changed the live ones. A body spinning at 2 rad/s about z moves a point 1 metre out along x at 2
// m/s along y. Statics and triggers count as still.
Vec3 PhysicsObject::VelocityAt(const btVector3& p) const {
    if (kind != Kind::Body || !object) return Vec3(0);
    btVector3 rel = p - object->getCenterOfMassPosition();
    return ToVec(preLinear + preAngular.cross(rel));
}

namespace {

using ObjectPtr = std::shared_ptr<PhysicsObject>;

// Shapes touch when the deepest point of their manifold is closer than this.
constexpr float kTouchDistance = 0.01f;

// Identity is by address. The pair's shared pointers keep both objects allocated, so an address
// cannot be reused while its key is in the index.
struct PairKey {
    const PhysicsObject* a;
    const PhysicsObject* b;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
};

// One pair stands for two PhysicsObjects, however many of their colliders touch. seen is cleared
// and set again in each step; fresh holds until the enter event has been queued.
struct ContactPair {
    ObjectPtr a, b;
    Collider* colA = nullptr;
    Collider* colB = nullptr;
    // The colliders and nodes stay allocated until the pair's exit has been delivered.
    std::shared_ptr<Object> keepColA, keepColB, keepNodeA, keepNodeB;
    bool trigger = false;
    bool fresh = true;
    bool seen = false;
    Vec3 point{0}, normal{0}, relVel{0};  // normal from b towards a, velocity a minus b
};

// The object must already be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<Object> Keep(Object* o) {
    return o ? o->shared_from_this() : nullptr;
}

class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const PhysicsWorld& w) : world(w) {}
    // Asked when the broadphase finds two overlapping bounds; false means no contact is ever
    // computed for them.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = ObjectOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = ObjectOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;  // query objects outside the world
        if (!world.LayersCollide(a->layer, b->layer)) return false;
        // Neither side rides on or is a body, so a free trigger never reports static geometry.
        if (!a->Moves() && !b->Moves()) return false;
        bool aTrigger = a->kind == PhysicsObject::Kind::Trigger;
        bool bTrigger = b->kind == PhysicsObject::Kind::Trigger;
        if (a->BodyNode() && a->BodyNode() == b->BodyNode()) return false;  // parts of one body
        // Kinematic bodies are not pushed by anything, so a kinematic one against a static or
        // another kinematic one matters only if a trigger is involved.
        if (!a->Dynamic() && !b->Dynamic() && !aTrigger && !bTrigger) return false;
        return true;
    }
    const PhysicsWorld& world;
};

// Weak, because the step hook set up in Get is the owner; this only lets Find reach the world
// while it lives.
std::weak_ptr<PhysicsWorld> g_world;
Engine* g_engine = nullptr;
std::unique_ptr<PhysicsWorld> g_detached;  // used with no engine (tools); never stepped

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner) : filter(owner) {
        dispatcher = std::make_unique<btCollisionDispatcher>(&config);
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver,
                                                          &config);
        world->getPairCache()->setOverlapFilterCallback(&filter);
        // Only moving objects get new bounds each step: cost follows the bodies, not the town.
        world->setForceUpdateAllAabbs(false);
        // Every layer collides with every other until SetLayerCollision clears a bit.
        std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
    }
    // The object lists are declared after the world and so are destroyed before it. Taking
    // everything out here keeps the world from holding pointers to freed bodies.
    ~Impl() {
        for (auto* list : {&bodies, &triggers, &statics})
            for (auto& o : *list) RemoveFromWorld(*o);
    }

    btDefaultCollisionConfiguration config;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    LayerFilter filter;
    // Bit y of row x says whether layers x and y collide. SetLayerCollision writes both rows, so
    // the table stays symmetric.
    uint32_t matrix[32];
    Vec3 appliedGravity{0, -9.81f, 0};

    std::vector<ObjectPtr> bodies, triggers, statics;
    std::vector<Collider*> pendingColliders;
    std::vector<Rigidbody*> pendingBodies;
    std::vector<Rigidbody*> dirtyBodies;

    std::vector<ContactPair> pairs;
    std::unordered_map<PairKey, size_t, PairKeyHash> pairIndex;

    // Runs once per object: the removed flag makes later calls return at once. The flag also hides
    // the object from queries and makes ProcessContacts end its pairs, while the memory stays as
    // long as someone shares it.
    void RemoveFromWorld(PhysicsObject& o) {
        if (o.removed) return;
        o.removed = true;
        for (auto* a : o.actions) world->removeAction(a);
        o.actions.clear();
        if (o.object) world->removeRigidBody(o.object.get());
    }
    static void Erase(std::vector<ObjectPtr>& list, const PhysicsObject* o) {
        std::erase_if(list, [&](const ObjectPtr& p) { return p.get() == o; });
    }

    // All filter bits are set because LayerFilter decides instead. Place the object before calling
    // this: Bullet works out its bounds as it is added, and those of a static object are not
    // refreshed by later steps.
    void AddToWorld(PhysicsObject& o) {
        world->addRigidBody(o.object.get(), btBroadphaseProxy::DefaultFilter,
                            btBroadphaseProxy::AllFilter);
    }

    // The nearest Rigidbody ends the search, the node's own included. If that one is not running
    // the answer is null, even when a running body sits higher up.
    static Rigidbody* RunningBodyAbove(const Node* n) {
        for (const Node* p = n; p; p = p->parent())
            if (auto* rb = p->GetComponent<Rigidbody>()) return rb->IsRunning() ? rb : nullptr;
        return nullptr;
    }

    // Makes the separate Bullet object of a static collider or a trigger. It registers itself with
    // the collider and the world, but the caller must add it to statics or triggers. Null means
    // the collider gave no shape, and nothing was changed.
    ObjectPtr MakeSingle(Collider& c, PhysicsObject::Kind kind, Rigidbody* rideOn) {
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
        // Mass 0 makes the object immovable for the solver.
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
            // Bullet refreshes bounds only for active objects here, so a riding trigger that fell
            // asleep would leave its bounds behind.
            o->object->setActivationState(DISABLE_DEACTIVATION);
            // A riding trigger takes the layer of its body's node, not of its own.
            o->layer = rideOn->node()->layer;
            Node& bn = *rideOn->node();
            btTransform bodyFrame = ToBt(bn.position(), bn.rotation());
            // The trigger's pose as seen from the body's node. With a body at (10, 0, 0), a
            // trigger node at (10, 0, 3), offset (0, 1, 0) and no rotation this is (0, 1, 3); once
            // the body is at (20, 0, 0), PreStep puts the trigger at (20, 1, 3).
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

    // Gathers the running, non-trigger colliders under a body into one compound and derives its
    // mass data. The body must be out of the world meanwhile, since its shape and mass are
    // replaced.
    void BuildCompound(Rigidbody& rb, PhysicsObject& o) {
        Node& bn = *rb.node();
        Vec3 bodyPos = bn.position();
        Quat bodyRot = bn.rotation();
        Quat inv = glm::inverse(bodyRot);
        // TransformPoint applies the node's scale too, so after taking off position and rotation
        // this is in world units along the body's axes.
        Vec3 com = inv * (bn.TransformPoint(rb.centerOfMass) - bodyPos);
        o.offset = btTransform(btQuaternion::getIdentity(), ToBt(com));
        // Bullet puts a body's origin at its centre of mass, so children are shifted by the
        // opposite: with the centre at (0, -0.5, 0), a collider at (0, 1, 0) becomes a child at
        // (0, 1.5, 0).
        btTransform toCom = o.offset.inverse();

        for (Collider* c : o.parts) c->physics.compoundOf = nullptr;
        o.parts.clear();
        o.childShapes.clear();
        auto compound = std::make_unique<btCompoundShape>(false);
        for (Collider* c : bn.GetComponentsInChildren<Collider>()) {
            // Triggers get objects of their own, and a collider below a nested body belongs to
            // that body.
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
            // Child shapes and parts grow together, so a child index from Bullet is also the index
            // PartAt needs.
            o.childShapes.push_back(std::move(shape));
            o.parts.push_back(c);
            c->physics.compoundOf = &rb;
            // The collider may still sit in the pending queue; Sync passes over entries whose flag
            // is clear.
            c->physics.pending = false;
        }
        btVector3 inertia(0, 0, 0);
        // Bullet reads mass 0 as immovable, which suits a kinematic body; a dynamic one is kept
        // just above it.
        float mass = o.kinematic ? 0.f : std::max(rb.mass, 1e-4f);
        if (mass > 0) {
            if (compound->getNumChildShapes() > 0)
                compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
        }
        // The body must point at the new compound before the old one is freed by the assignment to
        // o.shape below.
        o.object->setCollisionShape(compound.get());
        o.object->setMassProps(mass, inertia);
        o.object->updateInertiaTensor();
        o.shape = std::move(compound);
    }

    // Builds the Bullet body for a Rigidbody, places it at its node and restores the velocity it
    // had when last disabled.
    void CreateBody(Rigidbody& rb) {
        auto o = std::make_shared<PhysicsObject>();
        o->kind = PhysicsObject::Kind::Body;
        o->node = rb.node();
        o->body = &rb;
        o->kinematic = rb.isKinematic;
        o->layer = rb.node()->layer;
        // Bullet wants a shape at construction; BuildCompound replaces this one, and the mass of 1
        // with it.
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
        // Both poses must match, or the body would seem to have travelled from the origin.
        o->object->setInterpolationWorldTransform(o->object->getWorldTransform());
        AddToWorld(*o);
        o->object->setLinearVelocity(ToBt(rb.pendingVelocity));
        o->object->setAngularVelocity(ToBt(rb.pendingAngular));
        o->writtenPos = n.localPosition;
        o->writtenRot = n.localRotation;
        o->settled = true;
        // Adding a body hands it the world's own gravity, so the body's settings are applied
        // afterwards.
        ApplyBodySettings(*o, true);
        bodies.push_back(o);
    }

    void ApplyKinematic(PhysicsObject& o) {
        auto* b = o.object.get();
        int flags = b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (o.kinematic) {
            b->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        } else {
            b->setCollisionFlags(flags);
            // setActivationState leaves DISABLE_DEACTIVATION in place, so the forced call is
            // needed to be sure of the result.
            b->forceActivationState(ACTIVE_TAG);
        }
    }

    // Passes settings to Bullet only when they differ from the last ones applied, or when forced.
    void ApplyBodySettings(PhysicsObject& o, bool force) {
        Rigidbody& rb = *o.body;
        if (force || rb.drag != o.appliedDrag || rb.angularDrag != o.appliedAngularDrag) {
            o.appliedDrag = rb.drag;
            o.appliedAngularDrag = rb.angularDrag;
            // Bullet keeps a share of (1 - damping) of the velocity per second, so this gives a
            // decay of exp(-drag * t): drag 1 becomes a damping of about 0.632 and leaves about
            // 37% after one second. Negative drag counts as 0.
            o.object->setDamping(1.f - std::exp(-std::max(rb.drag, 0.f)),
                                 1.f - std::exp(-std::max(rb.angularDrag, 0.f)));
        }
        if (force || rb.useGravity != o.appliedGravity) {
            o.appliedGravity = rb.useGravity;
            int f = o.object->getFlags();
            // The flag keeps the world from overwriting this body's gravity when its own gravity
            // is set.
            o.object->setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY)
                                             : (f | BT_DISABLE_WORLD_GRAVITY));
            o.object->setGravity(rb.useGravity ? ToBt(appliedGravity) : btVector3(0, 0, 0));
        }
    }

    // Takes a collider's own object out of the world; its contacts end at the next step.
    void Detach(Collider& c) {
        // The local pointer keeps the object alive through the removal. A collider inside a
        // compound has no object of its own, and nothing happens.
        auto o = std::move(c.physics.object);
        c.physics.object.reset();
        if (!o) return;
        RemoveFromWorld(*o);
        Erase(triggers, o.get());
        Erase(statics, o.get());
    }

    void CleanPairs(PhysicsObject& o) {
        if (o.object && o.object->getBroadphaseHandle())
            world->getPairCache()->cleanProxyFromPairs(o.object->getBroadphaseHandle(),
                                                       dispatcher.get());
    }

    // The order matters. Bodies come first so that colliders find the body they belong to, and
    // rebuilds come last because the collider pass marks bodies dirty.
    void Sync() {
        if (!pendingBodies.empty()) {
            // The queue is moved out so that work queued during the loop goes to a fresh list
            // instead of changing the one being walked.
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
                // A running body that has no Bullet object yet cannot take the collider, which is
                // then handled as free; Enable for the body requeues such static colliders.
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
                // Only the Bullet registration is renewed. The PhysicsObject and its actions stay,
                // so contact pairs keyed on it can carry on.
                world->removeRigidBody(o->object.get());
                BuildCompound(*rb, *o);
                AddToWorld(*o);
                // The body may have been asleep on a collider that is now gone, so it is woken to
                // settle again.
                o->object->activate(true);
            }
        }
    }

    void MarkDirty(Rigidbody& rb) {
        if (std::find(dirtyBodies.begin(), dirtyBodies.end(), &rb) == dirtyBodies.end())
            dirtyBodies.push_back(&rb);
    }

    void PreStep(float dt) {
        if (appliedGravity != owner->gravity) {
            appliedGravity = owner->gravity;
            world->setGravity(ToBt(appliedGravity));
            // Bullet's setGravity reaches only active bodies, so sleeping ones get the new value
            // here.
            for (auto& o : bodies) ApplyBodySettings(*o, true);
        }
        for (auto& o : bodies) {
            Node& n = *o->node;
            btRigidBody& b = *o->object;
            ApplyBodySettings(*o, false);
            if (o->kinematic) {
                // A target set for this step wins over the node's own pose.
                Vec3 pos = o->hasTarget ? o->targetPos : n.position();
                Quat rot = o->hasTarget ? o->targetRot : n.rotation();
                btTransform target = ToBt(pos, rot) * o->offset;
                btTransform now = b.getWorldTransform();
                btVector3 lin, ang;
                // A move of 0.1 metres with dt 0.02 gives 5 m/s, which lets the kinematic body
                // push others rather than just appear inside them. dt must not be 0.
                btTransformUtil::calculateVelocity(now, target, dt, lin, ang);
                b.setLinearVelocity(lin);
                b.setAngularVelocity(ang);
                // Bullet derives a kinematic object's velocity from the way between these two
                // poses, so the old one goes here and the target into the world transform.
                b.setInterpolationWorldTransform(now);
                b.setWorldTransform(target);
                o->preLinear = lin;
                o->preAngular = ang;
                continue;
            }
            // Local poses are compared with what Interpolate last wrote, so a parent's movement
            // alone does not count as a change.
            if (n.localPosition != o->writtenPos || n.localRotation != o->writtenRot) {
                // Code moved the node: the body goes there, keeping its velocity.
                o->prevPos = o->currPos = n.position();
                o->prevRot = o->currRot = n.rotation();
                b.setWorldTransform(ToBt(o->currPos, o->currRot) * o->offset);
                b.setInterpolationWorldTransform(b.getWorldTransform());
                b.activate(true);
                o->writtenPos = n.localPosition;
                o->writtenRot = n.localRotation;
                o->settled = true;
            }
            // Saved before the solver runs; VelocityAt needs the speed of approach, not what is
            // left after the impact.
            o->preLinear = b.getLinearVelocity();
            o->preAngular = b.getAngularVelocity();
        }
        // Comes after the bodies, so a trigger on a kinematic body already follows its new target.
        // On a dynamic body it sits where the body was before this step.
        for (auto& o : triggers) {
            if (o->body) {
                auto& bo = o->body->physics.object;
                if (!bo) continue;
                // Undoing the body's offset turns the centre-of-mass pose back into the node's
                // pose, on which follow is based.
                btTransform t = bo->object->getWorldTransform() * bo->offset.inverse() * o->follow;
                o->object->setInterpolationWorldTransform(o->object->getWorldTransform());
                o->object->setWorldTransform(t);
            } else {
                Node& n = *o->node;
                Vec3 p = n.position();
                Quat r = n.rotation();
                if (p == o->lastNodePos && r == o->lastNodeRot) continue;
                o->lastNodePos = p;
                o->lastNodeRot = r;
                o->object->setWorldTransform(ToBt(p, r) * o->offset);
                // A free trigger is not active, so the step would not refresh its bounds.
                world->updateSingleAabb(o->object.get());
            }
        }
    }

    // Shifts the pose history by one step. A sleeping body goes through once more unless it is
    // settled, so that both poses become equal and Interpolate can finish at the resting place.
    void PostStep() {
        for (auto& o : bodies) {
            // Without a target the node led and the body followed, so there is nothing to write
            // back.
            if (o->kinematic && !o->hasTarget) continue;
            if (!o->kinematic && !o->object->isActive() && o->settled) continue;
            o->prevPos = o->currPos;
            o->prevRot = o->currRot;
            btTransform t = o->object->getWorldTransform() * o->offset.inverse();
            o->currPos = ToVec(t.getOrigin());
            o->currRot = ToQuat(t.getRotation());
            o->settled = false;
            // A target holds for one step only.
            o->hasTarget = false;
        }
    }

    void Interpolate() {
        // With fixedTime 1.00, time 1.005 and a step of 0.02 this is 0.25, a quarter of the way
        // from the previous pose to the current one. Drawing therefore trails the simulation by up
        // to one step.
        float alpha = float((Time::time - Time::fixedTime) / double(Time::fixedDeltaTime));
        alpha = std::clamp(alpha, 0.f, 1.f);
        for (auto& o : bodies) {
            if (o->settled) continue;
            // A kinematic body at rest is left alone, so code can go on moving its node directly.
            if (o->kinematic && o->prevPos == o->currPos && o->prevRot == o->currRot) continue;
            Node& n = *o->node;
            bool still = o->prevPos == o->currPos && o->prevRot == o->currRot;
            n.SetPosition(glm::mix(o->prevPos, o->currPos, alpha));
            n.SetRotation(glm::slerp(o->prevRot, o->currRot, alpha));
            // Without this record PreStep would take the drawn pose for a move made by code and
            // put the body there.
            o->writtenPos = n.localPosition;
            o->writtenRot = n.localRotation;
            // Both poses are equal and now written, so later frames skip the body until PostStep
            // clears the flag.
            if (still) o->settled = true;
        }
    }

    // Callers pass the two objects in address order. The reference lasts only until the next new
    // pair, which may make the vector reallocate.
    ContactPair& FindPair(const ObjectPtr& a, const ObjectPtr& b) {
        PairKey key{a.get(), b.get()};
        auto it = pairIndex.find(key);
        if (it != pairIndex.end()) return pairs[it->second];
        pairIndex.emplace(key, pairs.size());
        ContactPair& p = pairs.emplace_back();
        p.a = a;
        p.b = b;
        return p;
    }

    // Gets the owning pointer for the raw one Bullet carries, by way of the body or collider. It
    // is null when the owner has already let go.
    static ObjectPtr Shared(PhysicsObject* o) {
        if (!o) return nullptr;
        if (o->kind == PhysicsObject::Kind::Body) return o->body->physics.object;
        return o->collider->physics.object;
    }

    // Marks the pairs that touch now and refreshes their point, normal and velocity. Two objects
    // may share several manifolds; they all feed one pair, and the last one read sets those
    // values.
    void GatherContacts() {
        int count = dispatcher->getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            PhysicsObject* a = ObjectOf(m->getBody0());
            PhysicsObject* b = ObjectOf(m->getBody1());
            if (!a || !b || a->removed || b->removed) continue;
            float deepest = 1e9f;
            int deepestIndex = 0;
            btVector3 sum(0, 0, 0);
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                sum += pt.getPositionWorldOnB();
                if (pt.getDistance() < deepest) {
                    deepest = pt.getDistance();
                    deepestIndex = k;
                }
            }
            // Manifolds can hold points that are still apart; 0.03 metres would be no touch.
            if (deepest > kTouchDistance) continue;
            const btManifoldPoint& pt = m->getContactPoint(deepestIndex);
            // Keep one orientation per pair so lookups find it whichever way Bullet lists it.
            bool swap = a > b;
            auto sa = Shared(swap ? b : a);
            auto sb = Shared(swap ? a : b);
            if (!sa || !sb) continue;
            ContactPair& p = FindPair(sa, sb);
            p.seen = true;
            // The mean of all contact points: two at x 1 and x 3 report x 2.
            btVector3 point = sum / btScalar(points);
            p.point = ToVec(point);
            btVector3 normal = pt.m_normalWorldOnB;  // from body1 towards body0
            p.normal = ToVec(swap ? -normal : normal);
            p.relVel = sa->VelocityAt(point) - sb->VelocityAt(point);
            // Colliders are fixed by the first manifold of a new pair and stay the same until its
            // exit.
            if (p.fresh && !p.colA) {
                int ia = swap ? pt.m_index1 : pt.m_index0;
                int ib = swap ? pt.m_index0 : pt.m_index1;
                p.colA = sa->PartAt(ia);
                p.colB = sb->PartAt(ib);
                p.trigger = sa->kind == PhysicsObject::Kind::Trigger ||
                            sb->kind == PhysicsObject::Kind::Trigger;
                p.keepColA = Keep(p.colA);
                p.keepColB = Keep(p.colB);
                p.keepNodeA = Keep(sa->node);
                p.keepNodeB = Keep(sb->node);
            }
        }
    }

    // Holds a copy of the pair, so handlers may change the world without disturbing events still
    // waiting.
    struct Event {
        ContactPhase phase;
        ContactPair pair;
    };

    void Deliver(const Event& e) {
        const ContactPair& p = e.pair;
        if (!p.colA || !p.colB) return;
        // A handler earlier in the batch may have disabled one side; only exits still make sense
        // then.
        if (e.phase != ContactPhase::Exit && (p.a->removed || p.b->removed)) return;
        if (p.trigger) {
            // A removed trigger's body may be gone already (the exit comes a step later): its
            // exit goes to the collider's own node only.
            DispatchTrigger(e.phase, *p.colA, *p.colB, p.a->removed ? nullptr : p.a->BodyNode());
            DispatchTrigger(e.phase, *p.colB, *p.colA, p.b->removed ? nullptr : p.b->BodyNode());
            return;
        }
        // ca is what side a receives and cb is the mirror for side b. In each, the normal points
        // towards the receiver and the velocity is the receiver's minus the other's.
        Collision ca;
        ca.collider = p.colB;
        ca.node = p.b->node;
        ca.point = p.point;
        ca.normal = p.normal;
        ca.relativeVelocity = p.relVel;
        ca.relativeSpeed = glm::length(p.relVel);
        Collision cb = ca;
        cb.collider = p.colA;
        cb.node = p.a->node;
        cb.normal = -p.normal;
        cb.relativeVelocity = -p.relVel;
        DispatchCollision(e.phase, *p.a->node, ca);
        DispatchCollision(e.phase, *p.b->node, cb);
    }

    // Compares this step's touches with the kept pairs. Objects touching during steps 5 to 7 get
    // enter at 5, stay at 6 and 7, and exit at 8.
    void ProcessContacts() {
        for (auto& p : pairs) p.seen = false;
        GatherContacts();
        std::vector<Event> events;
        events.reserve(pairs.size());
        std::vector<ContactPair> kept;
        kept.reserve(pairs.size());
        for (auto& p : pairs) {
            bool gone = p.a->removed || p.b->removed || !p.seen;
            if (gone) {
                // A pair that never had its enter gets no exit.
                if (!p.fresh) events.push_back({ContactPhase::Exit, p});
                continue;
            }
            events.push_back({p.fresh ? ContactPhase::Enter : ContactPhase::Stay, p});
            p.fresh = false;
            kept.push_back(std::move(p));
        }
        pairs = std::move(kept);
        // Positions shifted when ended pairs dropped out, so the index is rebuilt.
        pairIndex.clear();
        for (size_t i = 0; i < pairs.size(); ++i)
            pairIndex.emplace(PairKey{pairs[i].a.get(), pairs[i].b.get()}, i);
        // Delivered last, when pairs and index are consistent again, because handlers can call
        // back into the world.
        for (const Event& e : events) Deliver(e);
    }

    PhysicsWorld* owner = nullptr;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
    impl_->owner = this;
}
PhysicsWorld::~PhysicsWorld() = default;

// Returns null without creating anything: when no world was made, or when the current engine is
// not the one the world was made for.
PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::Current();
    if (!e) return g_detached.get();
    if (e != g_engine) return nullptr;
    auto w = g_world.lock();
    return w.get();
}

PhysicsWorld& PhysicsWorld::Get() {
    if (PhysicsWorld* w = Find()) return *w;
    Engine* e = Engine::Current();
    if (!e) {
        g_detached = std::make_unique<PhysicsWorld>();
        return *g_detached;
    }
    // The engine's step hook owns the world, so the world goes when its engine goes.
    auto w = std::make_shared<PhysicsWorld>();
    g_world = w;
    g_engine = e;
    // An earlier hook is kept and runs before the physics step.
    auto previous = std::move(e->physicsStep);
    e->physicsStep = [w, previous](float dt) {
        if (previous) previous(dt);
        w->Step(dt);
    };
    // The service holds the world weakly, so it does not prolong its life.
    std::weak_ptr<PhysicsWorld> weak = w;
    e->AddFrameService("physics.interpolate", [weak] {
        if (auto live = weak.lock()) live->Interpolate();
    });
    return *w;
}

btDiscreteDynamicsWorld* PhysicsWorld::world() {
    return impl_->world.get();
}

// Syncs first so that a body enabled just now already has its object. Adding the same action twice
// is harmless and returns true. Only the raw pointer is kept: the action must outlive its
// registration, which ends with RemoveAction or with the body.
bool PhysicsWorld::AddAction(Rigidbody& rb, btActionInterface* action) {
    impl_->Sync();
    auto& o = rb.physics.object;
    if (!o || o->removed || !action) return false;
    if (std::find(o->actions.begin(), o->actions.end(), action) != o->actions.end()) return true;
    o->actions.push_back(action);
    impl_->world->addAction(action);
    return true;
}

void PhysicsWorld::RemoveAction(btActionInterface* action) {
    for (auto& o : impl_->bodies) {
        auto it = std::find(o->actions.begin(), o->actions.end(), action);
        if (it == o->actions.end()) continue;
        o->actions.erase(it);
        impl_->world->removeAction(action);
        return;
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("PhysicsWorld: layer out of range ({}, {})", a, b);
        return;
    }
    // With (9, 10, false), row 9 loses bit 10 and row 10 loses bit 9.
    auto set = [&](int x, int y) {
        if (collide)
            impl_->matrix[x] |= 1u << y;
        else
            impl_->matrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs already found were filtered by the old matrix.
    for (auto* list : {&impl_->bodies, &impl_->triggers, &impl_->statics})
        for (auto& o : *list) impl_->CleanPairs(*o);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->matrix[a] >> b) & 1u;
}

void PhysicsWorld::Step(float dt) {
    impl_->Sync();
    impl_->PreStep(dt);
    // Zero substeps makes Bullet take a single step of exactly dt, with no time accumulated on its
    // side.
    impl_->world->stepSimulation(dt, 0, dt);
    impl_->PostStep();
    impl_->ProcessContacts();
}

void PhysicsWorld::Sync() {
    impl_->Sync();
}
void PhysicsWorld::Interpolate() {
    impl_->Interpolate();
}

// Counts statics and triggers as well as bodies.
int PhysicsWorld::bodyCount() const {
    return impl_->world->getNumCollisionObjects();
}
int PhysicsWorld::activePairCount() const {
    return int(impl_->pairs.size());
}

// Only queues; the shape is made at the next Sync. Any of the three marks means the collider is
// already queued or in the world.
void PhysicsWorld::Enable(Collider& c) {
    if (c.physics.pending || c.physics.object || c.physics.compoundOf) return;
    c.physics.pending = true;
    impl_->pendingColliders.push_back(&c);
}

void PhysicsWorld::Disable(Collider& c) {
    c.physics.pending = false;
    std::erase(impl_->pendingColliders, &c);
    if (Rigidbody* rb = c.physics.compoundOf) {
        c.physics.compoundOf = nullptr;
        auto& o = rb->physics.object;
        // The pointer goes at once, because the collider may be gone before the rebuild walks the
        // parts.
        if (o) std::erase(o->parts, &c);
        impl_->MarkDirty(*rb);
    }
    impl_->Detach(c);
}

void PhysicsWorld::Enable(Rigidbody& rb) {
    if (rb.physics.pending || rb.physics.object) return;
    rb.physics.pending = true;
    impl_->pendingBodies.push_back(&rb);
    // Colliders below that were made static before the body came join it.
    for (Collider* c : rb.node()->GetComponentsInChildren<Collider>())
        if (!c->isTrigger && c->physics.object) {
            // Enable ignores a collider that still has an object, so it is detached first.
            impl_->Detach(*c);
            Enable(*c);
        }
}

void PhysicsWorld::Disable(Rigidbody& rb) {
    rb.physics.pending = false;
    std::erase(impl_->pendingBodies, &rb);
    // Dropped from the queues, so that Sync never meets a body that is gone.
    std::erase(impl_->dirtyBodies, &rb);
    auto o = std::move(rb.physics.object);
    rb.physics.object.reset();
    if (!o) return;
    if (o->object) {
        // Kept for CreateBody, which gives the velocity back when the body is enabled again.
        rb.pendingVelocity = ToVec(o->object->getLinearVelocity());
        rb.pendingAngular = ToVec(o->object->getAngularVelocity());
    }
    impl_->RemoveFromWorld(*o);
    Impl::Erase(impl_->bodies, o.get());
    auto parts = o->parts;
    o->parts.clear();
    for (Collider* c : parts) {
        // Must be cleared before Enable, which ignores colliders that belong to a compound.
        c->physics.compoundOf = nullptr;
        if (c->IsRunning()) Enable(*c);  // the body alone went: its colliders stay, static
    }
    // Triggers riding on it become free.
    std::vector<Collider*> riders;
    // Collected first, because Detach erases from the list being walked.
    for (auto& t : impl_->triggers)
        if (t->body == &rb) riders.push_back(t->collider);
    for (Collider* c : riders) {
        impl_->Detach(*c);
        if (c->IsRunning()) Enable(*c);
    }
}

void PhysicsWorld::MarkDirty(Rigidbody& rb) {
    impl_->MarkDirty(rb);
}

}  // namespace vorn
