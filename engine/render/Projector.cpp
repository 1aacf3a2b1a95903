/*
 * Builds the matrix that maps world positions into a projector's clip space and lists the
 * projectors that are running. Without a node the projector sits at the origin, unrotated.
 */
#include "engine/render/Projector.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Node.h"

namespace vorn {

Mat4 Projector::ViewProjection() const {
    Vec3 pos{0.f};
    Quat rot = QuatIdentity();
    if (node()) {
        pos = node()->position();
        rot = node()->rotation();
    }
    // The inverse brings world points into node space. Flipping z then puts the node's +z side in
    // front, since glm projections look down -z.
    Mat4 view = glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) *
                glm::inverse(glm::translate(Mat4(1.f), pos) * glm::mat4_cast(rot));
    float nearP = std::max(nearClipPlane, 1e-4f);
    float farP = std::max(farClipPlane, nearP + 1e-3f);
    float aspect = aspectRatio > 1e-4f ? aspectRatio : 1.f;
    Mat4 proj;
    if (orthographic) {
        // A negative size flips both axes, which reads as a mirrored, turned picture; mirror
        // only horizontally, as the preview expects.
        float h = std::abs(orthographicSize) > 1e-6f ? std::abs(orthographicSize) : 1e-6f;
        // Size -10 with aspect 1 gives w = -10, swapping left and right while h stays positive.
        float w = orthographicSize < 0 ? -h * aspect : h * aspect;
        proj = glm::ortho(-w, w, -h, h, nearP, farP);
    } else {
        proj = glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.f)), aspect, nearP,
                                farP);
    }
    return proj * view;
}

std::vector<Projector*> Projector::AllProjectors() {
    std::vector<Projector*> out;
    for (Projector* p : Node::FindObjectsOfType<Projector>())
        if (p->IsRunning()) out.push_back(p);
    return out;
}

}  // namespace vorn
