/*
 * Turns collider settings into Bullet shapes in world units. Each MakeShape takes the node's world
 * scale, hands the caller a new shape to own, and writes to offset the shape's centre in the
 * node's frame, already scaled. Box, sphere and capsule sizes are made positive and kept above a
 * small floor. A mesh can yield no shape at all, so callers must handle null.
 */
#include "engine/physics/Colliders.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/PhysicsInternal.h"

namespace vorn {
namespace {
Vec3 Abs(const Vec3& v) {
    return glm::abs(v);
}
float MaxOf(const Vec3& v) {
    return std::max({v.x, v.y, v.z});
}
constexpr float kMinExtent = 1e-3f;
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale, Vec3& offset) const {
    offset = center * scale;
    // Bullet takes half extents: size 2 at scale 3 gives 3. A box of size 0 on one axis still gets
    // a half extent of 0.001 there.
    Vec3 half = glm::max(Abs(size * scale) * 0.5f, Vec3(kMinExtent));
    return std::make_unique<btBoxShape>(ToBt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale, Vec3& offset) const {
    offset = center * scale;
    return std::make_unique<btSphereShape>(
        std::max(std::abs(radius) * MaxOf(Abs(scale)), kMinExtent));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale,
                                                             Vec3& offset) const {
    offset = center * scale;
    int axis = std::clamp(direction, 0, 2);
    Vec3 s = Abs(scale);
    float across = axis == 0   ? std::max(s.y, s.z)
                   : axis == 1 ? std::max(s.x, s.z)
                               : std::max(s.x, s.y);
    float r = std::max(std::abs(radius) * across, kMinExtent);
    // Radius 0.5 and height 2 at scale 1 leave 1 here; a height below twice the radius gives 0,
    // which is a sphere.
    float h = std::max(std::abs(height) * s[axis] - 2 * r, 0.f);  // between the cap centres
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, h);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, h);
        default:
            return std::make_unique<btCapsuleShape>(r, h);
    }
}

namespace {
// A triangle mesh shape that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The base class is built first and keeps only the raw pointer, which stays valid when the
    // member then takes ownership.
    OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : btBvhTriangleMeshShape(m.get(), true), mesh(std::move(m)) {}
    std::unique_ptr<btTriangleMesh> mesh;
};
}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vec3& scale, Vec3& offset) const {
    offset = Vec3(0);
    if (!mesh || mesh->vertices.empty()) {
        Log::Warning("MeshCollider on {} has no mesh", node() ? node()->name : "?");
        return nullptr;
    }
    bool onBody = physics.compoundOf || attachedRigidbody();
    if (convex || onBody) {
        if (!convex)
            Log::Warning("MeshCollider on {}: a moving body uses the mesh's hull",
                         node() ? node()->name : "?");
        auto hull = std::make_unique<btConvexHullShape>();
        // false puts off the bounds update for each point; recalcLocalAabb does it once after the
        // loop.
        for (const Vec3& v : mesh->vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    auto tris = mesh->AllTriangles();
    if (tris.size() < 3) {
        Log::Warning("MeshCollider on {}: mesh has no triangles", node() ? node()->name : "?");
        return nullptr;
    }
    auto tm = std::make_unique<btTriangleMesh>(true, false);
    size_t nv = mesh->vertices.size();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        // An index past the vertices would read out of bounds, so that triangle is dropped. If
        // none is left, no shape is made.
        if (tris[i] >= nv || tris[i + 1] >= nv || tris[i + 2] >= nv) continue;
        tm->addTriangle(ToBt(mesh->vertices[tris[i]] * scale),
                        ToBt(mesh->vertices[tris[i + 1]] * scale),
                        ToBt(mesh->vertices[tris[i + 2]] * scale), false);
    }
    if (tm->getNumTriangles() == 0) return nullptr;
    return std::make_unique<OwnedMeshShape>(std::move(tm));
}

}  // namespace vorn
