/*
 * Answers rays, sphere sweeps and sphere overlaps from Bullet's world and maps hits back to
 * colliders and nodes. Each query calls Sync first, so colliders and bodies enabled since the last
 * step are found, but Sync does not copy the poses of nodes moved since then. The callbacks filter
 * through Accepts and note which part of an object was hit, and PartAt turns that into a collider.
 * Rays take two passes, Bullet's own and an exact one for boxes, and the nearer hit wins.
 */
#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsInternal.h"

namespace vorn {
namespace {

// The filter shared by the three callbacks. A mask of 1u << 10 passes only objects on layer 10; an
// object with no PhysicsObject, or one already removed, is refused.
bool Accepts(const btCollisionObject* obj, uint32_t mask, bool triggers) {
    PhysicsObject* o = ObjectOf(obj);
    if (!o || o->removed) return false;
    if (!(mask & (1u << o->layer))) return false;
    if (o->kind == PhysicsObject::Kind::Trigger && !triggers) return false;
    return true;
}

// Bullet's ray test against a convex shape is iterative and its error grows with the shape's
// size (a wheel ray on a 2 km ground box misses by centimetres). Boxes, the commonest static
// shape, are tested exactly here instead; everything else goes through Bullet.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t,
                const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t), skip(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (obj == skip || !Accepts(obj, mask, triggers)) return false;
        if (obj->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Held back for RayBox in CastRay; returning false keeps Bullet from testing it too. A
            // body's shape is a compound, so boxes on bodies still go through Bullet.
            boxes.push_back(obj);
            return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound Bullet gives the child index here, which PartAt looks up in the body's
        // parts. Bullet reports a hit only when it is nearer than the last, so the stored part
        // belongs to the closest one.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t mask;
    bool triggers;
    const btCollisionObject* skip;
    int part = -1;
    mutable std::vector<const btCollisionObject*> boxes;
};

// Slab test in the box's frame; fraction along from..to of the entry point.
bool RayBox(const btCollisionObject& obj, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
    auto* box = static_cast<const btBoxShape*>(obj.getCollisionShape());
    btVector3 half = box->getHalfExtentsWithMargin();
    const btTransform& t = obj.getWorldTransform();
    btTransform inv = t.inverse();
    btVector3 a = inv * from, d = inv * to - a;
    btScalar enter = 0, exit = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to these two faces: it either misses outright or this axis sets no
        // limit. Going on would divide by almost zero.
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        // With half 1 and a ray from -5 to 5, t0 is 0.4 and t1 is 0.6, and the ray enters by the
        // negative face. Shot the other way the two come out reversed, so they are swapped and the
        // sign turns positive.
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        exit = std::min(exit, t1);
        // The axes' intervals no longer overlap: the ray passes beside the box, or the box lies
        // behind the start or past the end.
        if (enter > exit) return false;
    }
    if (axis < 0) return false;  // starts inside: rays report no hit from inside a shape
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = enter;
    normal = t.getBasis() * n;
    return true;
}

bool CastRay(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers,
             const btCollisionObject* skip, const btCollisionObject*& object, int& part,
             btScalar& fraction, btVector3& normal) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Sync();
    RayCallback cb(from, to, mask, triggers, skip);
    w.world()->rayTest(from, to, cb);
    object = nullptr;
    // Above the 0 to 1 range of a real hit, so any box hit beats it when Bullet found nothing.
    fraction = 2;
    if (cb.hasHit()) {
        object = cb.m_collisionObject;
        part = cb.part;
        fraction = cb.m_closestHitFraction;
        normal = cb.m_hitNormalWorld;
    }
    for (const btCollisionObject* b : cb.boxes) {
        btScalar f;
        btVector3 n;
        if (RayBox(*b, from, to, f, n) && f < fraction) {
            object = b;
            // These boxes are whole objects, not parts of a compound, so PartAt returns the
            // object's one collider whatever the index.
            part = -1;
            fraction = f;
            normal = n;
        }
    }
    return object != nullptr;
}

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
        // Overlaps accept triggers, while sweeps refuse them.
        return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, true);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA,
                             int indexA, const btCollisionObjectWrapper* b, int partB,
                             int indexB) override {
        // Bullet can also report points where the shapes are close but still apart; a positive
        // distance is a gap.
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

// part is the index the callback noted. When it leads to no collider, as with a body that has no
// parts, the node falls back to the object's own.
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
    return Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers, nullptr);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore) {
    float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0)) return false;
    Vec3 dir = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    const btCollisionObject* skip = ignore ? ignore->body() : nullptr;
    const btCollisionObject* object = nullptr;
    int part = -1;
    btScalar fraction;
    btVector3 normal;
    if (!CastRay(from, to, layerMask, hitTriggers, skip, object, part, fraction, normal))
        return false;
    // The ray spans exactly maxDistance, so fraction 0.4 of 10 metres is a hit at 4.
    Fill(hit, ObjectOf(object), part, from.lerp(to, fraction), normal, fraction * maxDistance);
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
    // The distance is how far the sphere's centre travelled, not the way to the hit point: with
    // radius 0.5 and a wall 10 metres ahead it is about 9.5.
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
    // The probe never joins the world and has no user pointer, which is how OverlapCallback tells
    // it from the object it touches.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCallback cb(layerMask);
    w.world()->contactTest(&probe, cb);
    return cb.found;
}

}  // namespace vorn
