#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace vorn {
namespace {

// Weak, because the step hook set up in Get is the owner; this only lets Find reach the world
// while it lives.
std::weak_ptr<PhysicsWorld> g_world;
Engine* g_engine = nullptr;
std::unique_ptr<PhysicsWorld> g_detached;  // used with no engine (tools); never stepped

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : filter(owner) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    world =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
    world->getPairCache()->setOverlapFilterCallback(&filter);
    // Only moving objects get new bounds each step: cost follows the bodies, not the town.
    world->setForceUpdateAllAabbs(false);
    std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
}

PhysicsWorld::Impl::~Impl() {
    for (auto* list : {&bodies, &triggers, &statics})
        for (auto& o : *list) RemoveFromWorld(*o);
}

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
