#pragma once
// A compass arrow on the screen that turns toward a place: SetTarget remembers where the target
// stands at that moment (it is not followed afterwards), and each physics step the arrow turns
// toward it by at most 7 radians a second, about its depth axis only. Straight up on the
// screen is the way `viewer` (the camera) looks; the way is measured from `origin` (the
// player's car), or from the arrow's own node when unset.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Navigator : public Behaviour<Navigator> {
public:
    static constexpr float TURN_RATE = 7.f;  // radians a second

    Handle<Node> target;
    Handle<Node> myTransform;  // the arrow; its own node when unset
    Vec3 targetCalc{0.f};
    Handle<Node> viewer;
    Handle<Node> origin;

    void SetTarget(Node* newTarget);
    void ClearTarget();
    bool HasTarget() const { return hasTarget; }
    // The arrow's turn, radians clockwise from straight up.
    float Angle() const { return angle; }
    // Where the arrow should point now, the same way.
    float WantedAngle() const;

    void FixedUpdate() override;

    static const OperationTable& Operations();

private:
    bool hasTarget = false;
    float angle = 0.f;
};

}  // namespace vorn
