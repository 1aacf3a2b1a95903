#pragma once
// Which of the shown car's thumbs are offered: a sphere that keeps to the viewer's side of the
// car, carrying the PlayerBehaviour that shows the thumbs whose trigger spheres it reaches and
// hides them when it leaves them. So the markers on the doors turned away from the camera go,
// and come back when the view swings round.
//
// The node gets a kinematic body and a solid sphere (kinematic bodies meet triggers); nothing
// dynamic shares the garage, so the sphere pushes nothing.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class SphereCollider;

class ThumbReach : public Behaviour<ThumbReach> {
public:
    Handle<Node> target;  // the car's centre (the orbit's target)
    Handle<Node> viewer;  // the camera
    // The sphere stands far out towards the viewer and reaches just past the car's centre, so
    // its near face is almost a plane across the car: what faces the viewer is in, what faces
    // away is out, whatever the zoom.
    float offset = 5.f;  // metres from the target to the sphere's centre
    float radius = 5.3f;

    void Awake() override;
    void LateUpdate() override;

    // Where the sphere's centre goes for this target and viewer: level with the target, out
    // towards the viewer along the ground.
    static Vec3 CentreFor(const Vec3& target, const Vec3& viewer, float offset);

private:
    Handle<SphereCollider> sphere;
};

}  // namespace vorn
