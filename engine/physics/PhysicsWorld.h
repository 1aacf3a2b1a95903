#pragma once
// The physics world of the running Engine, made on first use. The engine's fixed step (0.02 s)
// drives it: FixedUpdate calls, then one simulation step, then trigger and collision calls.
// FREEZE_TIME runs no step, so the world stands still. Only game-time steps move it, so a run
// is the same headless and on the desktop, and repeats exactly for one build, seed and input.
//
// Contacts: a pair starts at the step its shapes first touch (Enter), gets Stay every step it
// still touches, and Exit at the step it parts or at the first step after one side was disabled,
// deactivated or destroyed. Calls only reach running components. Static colliders never meet
// static colliders, and kinematic bodies only meet dynamic bodies and triggers.
#include <cstdint>
#include <memory>

#include "engine/Math.h"

class btActionInterface;
class btDiscreteDynamicsWorld;

namespace vorn {

class Collider;
class Rigidbody;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;

    // The world of Engine::Current(), created (and hooked into its step) on first call.
    static PhysicsWorld& Get();
    // The current engine's world if it has one.
    static PhysicsWorld* Find();

    btDiscreteDynamicsWorld* world();  // for platform/vehicle only
    // An action (the raycast vehicle) stepped with the world on rb's body; it leaves the world
    // with the body, so it never runs on a body that is gone. False when rb has no body yet.
    bool AddAction(Rigidbody& rb, btActionInterface* action);
    void RemoveAction(btActionInterface* action);

    // Layers 0..31; symmetric. Default: every layer collides with every layer.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int a, int b) const;
    Vec3 gravity{0, -9.81f, 0};

    // One simulation step with contact calls (the engine hook calls this).
    void Step(float dt);
    // Brings new and changed colliders and bodies into the world now (steps and casts do this).
    void Sync();
    // Writes interpolated poses of moving bodies to their nodes (once a frame, before Update).
    void Interpolate();

    int bodyCount() const;        // collision objects in the world
    int activePairCount() const;  // touching trigger and collision pairs

    // Registration plumbing (Collider, Rigidbody).
    void Enable(Collider& c);
    void Disable(Collider& c);
    void Enable(Rigidbody& rb);
    void Disable(Rigidbody& rb);
    void MarkDirty(Rigidbody& rb);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn
