#pragma once
// Spins a traffic car's wheel while the car rolls. The car is moved by a PathMover on one of
// the wheel's ancestors; the wheel turns about wheelDirection (its own axes) at
// speed x 50 degrees per second at the mover's full speed, less while the car slows down.
// A wheel no camera sees is left as it is.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class PathMover;

class TrafficWheel : public Behaviour<TrafficWheel> {
public:
    Vec3 wheelDirection{1.f, 0.f, 0.f};
    float speed = 10.f;   // the mover's speed when there is one
    bool rolling = true;  // the car's forward sensor stops and starts it
    bool onlyWhenSeen = true;

    PathMover* mover() const { return moverRef.Get(); }
    // True when some running camera may see the point (inside its view, within its far plane).
    static bool SeenByAnyCamera(const Vec3& worldPoint);

    void Start() override;
    void Update() override;

private:
    Handle<PathMover> moverRef;
};

}  // namespace vorn
