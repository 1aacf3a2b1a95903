#pragma once
// Bookkeeping shared by the physics sources. Not for use outside engine/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/Collider.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace vorn {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Per-axis scale of a node in the world (the lengths of its matrix's axes).
Vec3 WorldScale(const Node& n);

// The user pointer of every collision object in the world.
struct PhysicsObject {
    enum class Kind { Static, Trigger, Body };
    Kind kind = Kind::Static;
    Node* node = nullptr;          // the collider's node, or the body's node
    Rigidbody* body = nullptr;     // Body: the body; Trigger: the body it rides on (or null)
    Collider* collider = nullptr;  // Static, Trigger: its collider
    std::vector<Collider*> parts;  // Body: the compound's colliders in child order
    std::unique_ptr<btRigidBody> object;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<btActionInterface*> actions;  // removed from the world with the body
    int layer = 0;
    bool removed = false;
    bool kinematic = false;

    btTransform offset = btTransform::getIdentity();  // Static/Trigger: shape centre in node frame;
                                                      // Body: centre of mass in node frame
    btTransform follow = btTransform::getIdentity();  // Trigger on a body: pose in the body's frame
    Vec3 lastNodePos{0};                              // Static trigger: node pose it was placed at
    Quat lastNodeRot{1, 0, 0, 0};

    // Body: node poses at the last two steps, for drawing between them.
    Vec3 prevPos{0}, currPos{0};
    Quat prevRot{1, 0, 0, 0}, currRot{1, 0, 0, 0};
    Vec3 writtenPos{0};  // node local pose this layer last wrote; anything else was set by code
    Quat writtenRot{1, 0, 0, 0};
    bool settled = false;  // the node shows currPos/currRot already
    bool hasTarget = false;
    Vec3 targetPos{0};
    Quat targetRot{1, 0, 0, 0};
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};  // velocities before the step
    float appliedDrag = -1, appliedAngularDrag = -1;
    bool appliedGravity = true;

    Collider* PartAt(int index) const {
        if (kind != Kind::Body) return collider;
        if (index >= 0 && index < int(parts.size())) return parts[size_t(index)];
        return parts.empty() ? nullptr : parts.front();
    }
    Node* BodyNode() const {
        if (kind == Kind::Body) return node;
        return body ? body->node() : nullptr;
    }
    bool Moves() const { return kind == Kind::Body || body; }
    bool Dynamic() const { return kind == Kind::Body && !kinematic; }
    Vec3 VelocityAt(const btVector3& p) const;
};

inline PhysicsObject* ObjectOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsObject*>(o->getUserPointer()) : nullptr;
}

}  // namespace vorn
