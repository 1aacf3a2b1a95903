#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsInternal.h"

namespace vorn {
namespace {

bool Accepts(const btCollisionObject* obj, uint32_t mask, bool triggers) {
    PhysicsObject* o = ObjectOf(obj);
    if (!o || o->removed) return false;
    if (!(mask & (1u << o->layer))) return false;
    if (o->kind == PhysicsObject::Kind::Trigger && !triggers) return false;
    return true;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t mask;
    bool triggers;
    int part = -1;
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t m)
        : ClosestConvexResultCallback(from, to), mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, false);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t mask;
    int part = -1;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    explicit OverlapCallback(uint32_t m) : mask(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, true);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA,
                             int indexA, const btCollisionObjectWrapper* b, int partB,
                             int indexB) override {
        if (cp.getDistance() > 0) return 0;
        // One side is the probe, which carries no physics object.
        PhysicsObject* o = ObjectOf(b->getCollisionObject());
        int index = indexB;
        if (!o) {
            o = ObjectOf(a->getCollisionObject());
            index = indexA;
        }
        if (!o) return 0;
        Collider* c = o->PartAt(index);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    uint32_t mask;
    std::vector<Collider*> found;
};

void Fill(RaycastHit& hit, PhysicsObject* o, int part, const btVector3& point,
          const btVector3& normal, float distance) {
    hit.point = ToVec(point);
    hit.normal = glm::normalize(ToVec(normal));
    hit.distance = distance;
    hit.collider = o->PartAt(part);
    hit.node = hit.collider ? hit.collider->node() : o->node;
}

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask, bool hitTriggers) {
    float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0)) return false;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Sync();
    Vec3 dir = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(from, to, layerMask, hitTriggers);
    w.world()->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Fill(hit, ObjectOf(cb.m_collisionObject), cb.part, cb.m_hitPointWorld, cb.m_hitNormalWorld,
         cb.m_closestHitFraction * maxDistance);
    return true;
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                         RaycastHit& hit, uint32_t layerMask) {
    float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0) || !(radius > 0)) return false;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Sync();
    Vec3 dir = direction / len;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), layerMask);
    w.world()->convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit()) return false;
    Fill(hit, ObjectOf(cb.m_hitCollisionObject), cb.part, cb.m_hitPointWorld, cb.m_hitNormalWorld,
         cb.m_closestHitFraction * maxDistance);
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& centre, float radius,
                                              uint32_t layerMask) {
    if (!(radius > 0)) return {};
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCallback cb(layerMask);
    w.world()->contactTest(&probe, cb);
    return cb.found;
}

}  // namespace vorn
