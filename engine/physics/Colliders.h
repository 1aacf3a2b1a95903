#pragma once
// Collider shapes. Sizes are in the node's local units and follow the node's world scale.
#include <memory>

#include "engine/Collider.h"
#include "engine/render/Mesh.h"

namespace vorn {

class BoxCollider : public Behaviour<BoxCollider, Collider> {
public:
    Vec3 center{0};
    Vec3 size{1};
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& offset) const override;
};

class SphereCollider : public Behaviour<SphereCollider, Collider> {
public:
    Vec3 center{0};
    float radius = 0.5f;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& offset) const override;
};

// Height includes both end caps; direction is the long axis (0 x, 1 y, 2 z).
class CapsuleCollider : public Behaviour<CapsuleCollider, Collider> {
public:
    Vec3 center{0};
    float radius = 0.5f, height = 2;
    int direction = 1;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& offset) const override;
};

// convex: the hull of the mesh's vertices (may move with a body). Otherwise the exact triangles,
// for static geometry only (a body gets the hull instead, with a warning).
class MeshCollider : public Behaviour<MeshCollider, Collider> {
public:
    std::shared_ptr<Mesh> mesh;
    bool convex = false;
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale, Vec3& offset) const override;
};

}  // namespace vorn
