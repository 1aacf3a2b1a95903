#pragma once
// A simulated body on a node. Its shape is the compound of the colliders on its node and on the
// children below it (down to another Rigidbody). Dynamic bodies move their node: the node's pose
// is interpolated between the last two physics steps every frame, so drawing at any frame rate
// is smooth; moving the node from code teleports the body. Kinematic bodies follow their node
// (or MovePosition / MoveRotation targets) and push dynamic ones.
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Math.h"

class btRigidBody;

namespace vorn {

class Rigidbody : public Behaviour<Rigidbody> {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    Vec3 centerOfMass{0};                 // local, in the node's frame
    float drag = 0, angularDrag = 0.05f;  // per second: velocity falls by e^-drag each second

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vec3& w);
    void SetKinematic(bool kinematic);
    void SetMass(float value);
    void AddForce(const Vec3& force);  // newtons, applied during the next step
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint);
    void AddTorque(const Vec3& torque);
    void MovePosition(const Vec3& position);  // kinematic targets for the next step
    void MoveRotation(const Quat& rotation);
    void Teleport(const Vec3& position, const Quat& rotation);  // zeroes velocities
    // The simulated pose of the node at the last step (the node itself is interpolated).
    Vec3 position() const;
    Quat rotation() const;
    // Velocity of the body at a world point.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;
    bool IsSleeping() const;
    void WakeUp();

    btRigidBody* body();  // platform/vehicle only; null until the body exists
    const btRigidBody* body() const;

    void OnEnable() override;
    void OnDisable() override;

    PhysicsLink physics;

private:
    friend class PhysicsWorld;
    Vec3 pendingVelocity{0}, pendingAngular{0};
};

}  // namespace vorn
