/*
 * Mirrors a camera by scaling its projection before each cull and inverting culling only while
 * that camera renders.
 */
#include "driving/CameraInverter.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Node.h"

namespace vorn {

void CameraInverter::Start() {
    if (!cam) cam = Handle<Camera>(GetComponent<Camera>());
    if (Camera* c = cam.Get()) {
        c->ResetProjectionMatrix();
        baseMat = c->projectionMatrix();
        baseAspect = c->aspect();
    }
}

void CameraInverter::OnDisable() {
    if (Camera* c = cam.Get()) c->ResetProjectionMatrix();
    // This flag is static and shared by all cameras, so it must not stay set.
    Camera::invertCulling = false;
}

void CameraInverter::OnPreCull(Camera& camera) {
    camera.ResetWorldToCameraMatrix();
    // Drops the scaled matrix of the previous frame, so that `baseMat` is retaken unscaled;
    // otherwise two factors of -1 would cancel out.
    camera.ResetProjectionMatrix();
    // A resized window changes the camera's shape: take its projection afresh.
    if (std::abs(camera.aspect() - baseAspect) > 1e-4f) {
        baseMat = camera.projectionMatrix();
        baseAspect = camera.aspect();
    }
    camera.SetProjectionMatrix(baseMat * glm::scale(Mat4(1.f), invertVector));
}

void CameraInverter::OnPreRender(Camera&) {
    Camera::invertCulling = true;
}

void CameraInverter::OnPostRender(Camera&) {
    Camera::invertCulling = false;
}

}  // namespace vorn
