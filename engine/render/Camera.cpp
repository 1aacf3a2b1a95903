/*
 * Works out where a camera draws and converts points between world, viewport and screen space.
 * World points pass through the view matrix, the projection and the perspective divide to viewport
 * coordinates from 0 to 1, which pixelRect() scales to pixels. The way back unprojects a viewport
 * point to a segment between the near and far planes, then picks a point or builds a ray from it.
 * Matrices are computed on each call, so changes to the node, fields or target take effect at
 * once, and a custom matrix replaces the computed one in both directions.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/render/RenderTexture.h"

namespace vorn {

bool Camera::invertCulling = false;

Camera* Camera::main() {
    for (Node* n : Node::FindAllWithTag(MAIN_CAMERA_TAG))
        for (Camera* c : n->GetComponents<Camera>())
            if (c->IsRunning()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cams;
    for (Camera* c : Node::FindObjectsOfType<Camera>())
        if (c->IsRunning()) cams.push_back(c);
    // Must be stable, so that cameras of equal depth keep the order in which they were found.
    std::stable_sort(cams.begin(), cams.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cams;
}

RectInt Camera::pixelRect() const {
    int w = Screen::width(), h = Screen::height();
    if (targetTexture) {
        w = targetTexture->width();
        h = targetTexture->height();
    }
    float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    // The upper edge is clamped from the lower one up, so the size is never negative: x 0.8 with
    // width 0.5 covers 0.8 to 1.
    float x1 = std::clamp(rect.x + rect.width, x0, 1.f),
          y1 = std::clamp(rect.y + rect.height, y0, 1.f);
    RectInt r;
    r.x = int(std::lround(x0 * w));
    r.y = int(std::lround(y0 * h));
    // Edges are rounded, not sizes, so neighbouring views leave no gap: on 101 pixels, two halves
    // become 0 to 51 and 51 to 101.
    r.width = std::max(int(std::lround(x1 * w)) - r.x, 0);
    r.height = std::max(int(std::lround(y1 * h)) - r.y, 0);
    return r;
}

float Camera::aspect() const {
    RectInt r = pixelRect();
    // An empty rectangle gives 1, which keeps the projection free of a division by zero.
    return r.height > 0 && r.width > 0 ? float(r.width) / float(r.height) : 1.f;
}

Mat4 Camera::worldToCameraMatrix() const {
    if (customView) return *customView;
    Vec3 pos{0.f};
    Quat rot = QuatIdentity();
    if (node()) {
        pos = node()->position();
        rot = node()->rotation();
    }
    // Built from position and rotation only, so the node's scale does not affect the view.
    Mat4 camToWorld = glm::translate(Mat4(1.f), pos) * glm::mat4_cast(rot);
    // The node looks along +Z; GL view space looks along -Z.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(camToWorld);
}

Mat4 Camera::CalculateProjection(float aspectRatio) const {
    // Near must stay above zero and far beyond near, or the projection would divide by zero.
    float nearP = std::max(nearClipPlane, 1e-4f);
    float farP = std::max(farClipPlane, nearP + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspectRatio;
        return glm::ortho(-w, w, -h, h, nearP, farP);
    }
    float fov = std::clamp(fieldOfView, 0.01f, 179.f);
    return glm::perspective(glm::radians(fov), aspectRatio, nearP, farP);
}

Mat4 Camera::projectionMatrix() const {
    return customProjection ? *customProjection : CalculateProjection(aspect());
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = worldToCameraMatrix() * Vec4(world, 1.f);
    Vec4 clip = projectionMatrix() * view;
    // Only a w close to zero is replaced; a negative w is kept, so points behind a perspective
    // camera come out mirrored, with a negative z to tell them apart.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    RectInt r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    RectInt r = pixelRect();
    float w = r.width > 0 ? float(r.width) : 1.f, h = r.height > 0 ? float(r.height) : 1.f;
    return {(s.x - r.x) / w, (s.y - r.y) / h, s.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

namespace {
// The view-space segment through a viewport point, from the near to the far plane.
void ViewSegment(const Camera& cam, Vec2 viewport, Vec3& nearView, Vec3& farView) {
    // Inverting the projection in use covers perspective, orthographic and custom matrices alike.
    // Viewport 0.5 becomes 0 in clip coordinates, whose depth runs from -1 at the near plane to 1
    // at the far plane.
    Mat4 inv = glm::inverse(cam.projectionMatrix());
    Vec2 ndc = viewport * 2.f - 1.f;
    Vec4 a = inv * Vec4(ndc, -1.f, 1.f);
    Vec4 b = inv * Vec4(ndc, 1.f, 1.f);
    nearView = Vec3(a) / a.w;
    farView = Vec3(b) / b.w;
}
}  // namespace

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    Vec3 a, b;
    ViewSegment(*this, Vec2(v), a, b);
    // Point on the segment whose distance in front of the camera is v.z.
    float da = -a.z, db = -b.z;
    // With planes at 1 and 101, a distance of 26 gives t = 0.25. t is not clamped, so distances
    // outside the planes extend the line.
    float t = std::abs(db - da) > 1e-12f ? (v.z - da) / (db - da) : 0.f;
    Vec3 view = a + (b - a) * t;
    return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(view, 1.f));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(const Vec2& v) const {
    Vec3 a, b;
    ViewSegment(*this, v, a, b);
    Mat4 camToWorld = glm::inverse(worldToCameraMatrix());
    Vec3 wa = Vec3(camToWorld * Vec4(a, 1.f));
    Vec3 wb = Vec3(camToWorld * Vec4(b, 1.f));
    // The ray starts on the near plane, not at the camera, which also suits orthographic views,
    // where rays run parallel.
    return Ray(wa, wb - wa);
}

Ray Camera::ScreenPointToRay(const Vec2& s) const {
    return ViewportPointToRay(Vec2(ScreenToViewportPoint(Vec3(s, 0.f))));
}

float Camera::CullDistance(int layer) const {
    if (layer < 0 || layer >= LAYER_COUNT) return farClipPlane;
    float d = layerCullDistances[size_t(layer)];
    // With the far plane at 1000, an entry of 200 gives 200, while 1500, 0 or a negative one gives
    // 1000.
    return d > 0.f ? std::min(d, farClipPlane) : farClipPlane;
}

}  // namespace vorn
