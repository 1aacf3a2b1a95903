#pragma once
// The physics world's bookkeeping, shared by its sources: objects and registration
// (PhysicsObjects.cpp), the step (PhysicsStep.cpp), contact calls (PhysicsContacts.cpp) and the
// public face (PhysicsWorld.cpp). Not for use outside engine/physics.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace vorn {

using ObjectPtr = std::shared_ptr<PhysicsObject>;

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

class LayerFilter : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = ObjectOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = ObjectOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;  // query objects outside the world
        if (!world.LayersCollide(a->layer, b->layer)) return false;
        if (!a->Moves() && !b->Moves()) return false;
        bool aTrigger = a->kind == PhysicsObject::Kind::Trigger;
        bool bTrigger = b->kind == PhysicsObject::Kind::Trigger;
        if (a->BodyNode() && a->BodyNode() == b->BodyNode()) return false;  // parts of one body
        if (!a->Dynamic() && !b->Dynamic() && !aTrigger && !bTrigger) return false;
        return true;
    }
    const PhysicsWorld& world;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    btDefaultCollisionConfiguration config;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    LayerFilter filter;
    uint32_t matrix[32];
    Vec3 appliedGravity{0, -9.81f, 0};

    std::vector<ObjectPtr> bodies, triggers, statics;
    std::vector<Collider*> pendingColliders;
    std::vector<Rigidbody*> pendingBodies;
    std::vector<Rigidbody*> dirtyBodies;

    std::vector<ContactPair> pairs;
    std::unordered_map<PairKey, size_t, PairKeyHash> pairIndex;

    PhysicsWorld* owner = nullptr;

    // Objects in the world: building, placing and taking out.
    void RemoveFromWorld(PhysicsObject& o);
    static void Erase(std::vector<ObjectPtr>& list, const PhysicsObject* o);
    void AddToWorld(PhysicsObject& o);
    static Rigidbody* RunningBodyAbove(const Node* n);
    ObjectPtr MakeSingle(Collider& c, PhysicsObject::Kind kind, Rigidbody* rideOn);
    void BuildCompound(Rigidbody& rb, PhysicsObject& o);
    void CreateBody(Rigidbody& rb);
    void ApplyKinematic(PhysicsObject& o);
    void ApplyBodySettings(PhysicsObject& o, bool force);
    // Takes a collider's own object out of the world; its contacts end at the next step.
    void Detach(Collider& c);
    void CleanPairs(PhysicsObject& o);
    void Sync();
    void MarkDirty(Rigidbody& rb);

    // The step: kinematic targets and moved nodes in, poses out.
    void PreStep(float dt);
    void PostStep();
    void Interpolate();

    // Contacts and their calls.
    ContactPair& FindPair(const ObjectPtr& a, const ObjectPtr& b);
    static ObjectPtr Shared(PhysicsObject* o);
    void GatherContacts();

    struct Event {
        ContactPhase phase;
        ContactPair pair;
    };

    void Deliver(const Event& e);
    void ProcessContacts();
};

}  // namespace vorn
