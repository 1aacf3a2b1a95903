/*
 * Each update turns the wheel by an angle scaled to the mover's current speed, unless the car
 * stands or no camera sees the wheel. The visibility test projects the wheel's position through
 * camera data that all wheels share for the frame.
 */
#include "world/TrafficWheel.h"

#include <vector>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "platform/path/PathMover.h"

namespace vorn {
namespace {

struct CameraView {
    Mat4 viewProj{1.f};
    Vec3 position{0.f};
    float farPlane = 0.f;
};

// Every wheel of a frame asks the same cameras: their matrices are worked out once a frame.
const std::vector<CameraView>& Views() {
    static std::vector<CameraView> views;
    static int64_t frame = -1;
    if (frame != Time::frameCount) {
        frame = Time::frameCount;
        views.clear();
        for (Camera* c : Camera::allCameras()) {
            CameraView v;
            v.viewProj = c->projectionMatrix() * c->worldToCameraMatrix();
            v.position = c->node()->position();
            v.farPlane = c->farClipPlane;
            views.push_back(v);
        }
    }
    return views;
}

}  // namespace

bool TrafficWheel::SeenByAnyCamera(const Vec3& p) {
    for (const CameraView& v : Views()) {
        Vec4 clip = v.viewProj * Vec4(p, 1.f);
        // Points at or behind the camera plane would pass the edge test mirrored.
        if (clip.w <= 0.f) continue;
        // A little margin so a wheel at the edge of the picture does not stop turning.
        float edge = clip.w * 1.15f;
        // With w = 10 the edge is 11.5, so x = 11 still counts as seen.
        if (clip.x < -edge || clip.x > edge || clip.y < -edge || clip.y > edge) continue;
        if (glm::distance(p, v.position) > v.farPlane) continue;
        return true;
    }
    return false;
}

void TrafficWheel::Start() {
    if (Node* parent = node()->parent())
        moverRef = Handle<PathMover>(parent->GetComponentInParent<PathMover>());
    if (PathMover* m = moverRef.Get()) speed = m->speed;
}

void TrafficWheel::Update() {
    PathMover* m = moverRef.Get();
    if (!m || !rolling || m->IsPaused() || m->speed <= 0.f) return;
    if (onlyWhenSeen && !SeenByAnyCamera(node()->position())) return;
    // At speed 10, a 0.02 s frame and half the mover's full speed this gives 5 degrees. The check
    // above keeps the divisor above zero.
    float degrees = speed * 50.f * Time::deltaTime * (m->currentSpeed() / m->speed);
    if (degrees == 0.f) return;
    // Multiplying on the right turns the wheel about its own axes, whatever its present rotation.
    node()->localRotation =
        node()->localRotation * glm::angleAxis(glm::radians(degrees), wheelDirection);
}

}  // namespace vorn
