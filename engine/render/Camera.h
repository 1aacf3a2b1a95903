#pragma once
// A camera draws the layers of its culling mask from its node's point of view, into the screen
// or into a render texture. Cameras draw in ascending depth; with equal depth, in scene order.
//
// View space looks down -Z (the node's forward +Z is turned to face -Z by the view matrix), so a
// camera sees along its node's forward vector. Screen points are pixels with the origin at the
// bottom-left; z of a screen point is the distance in world units in front of the camera.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/render/Rect.h"

namespace vorn {

class RenderTexture;
class Camera;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Components on a camera's node that derive from this get called around each of its renders.
class CameraCallbacks {
public:
    virtual ~CameraCallbacks() = default;
    virtual void OnPreCull(Camera& camera) {}
    virtual void OnPreRender(Camera& camera) {}
    virtual void OnPostRender(Camera& camera) {}
};

class Camera : public Behaviour<Camera> {
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
    static constexpr int LAYER_COUNT = 32;

    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height in world units
    float depth = 0.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.11f, 0.14f, 0.20f, 1.f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    Rect rect{0.f, 0.f, 1.f, 1.f};  // viewport, normalised
    std::shared_ptr<RenderTexture> targetTexture;
    // Per-layer draw distances; 0 means the far clip plane. Objects are culled by the distance
    // of their bounds' centre from the camera plane (or from the camera, when spherical).
    std::array<float, LAYER_COUNT> layerCullDistances{};
    bool layerCullSpherical = false;
    // Cheap secondary views (a mirror) on the screen: drawn only every Nth frame into a picture
    // of its own at this share of its size per side, which is put on the screen every frame.
    // 1 and 1: drawn straight onto the screen each frame.
    int drawInterval = 1;
    float drawResolution = 1.f;
    // Off: this view draws without the sun's shadows (no shadow map of its own).
    bool drawShadows = true;

    // Winding used for back-face culling is flipped while set (mirrored views).
    static bool invertCulling;

    // The first running camera tagged "MainCamera"; null when there is none.
    static Camera* main();
    // Running cameras in drawing order (depth, then scene order).
    static std::vector<Camera*> allCameras();

    // Size of what the camera draws into, in pixels: its target texture or the screen, times rect.
    RectInt pixelRect() const;
    int pixelWidth() const { return pixelRect().width; }
    int pixelHeight() const { return pixelRect().height; }
    float aspect() const;

    Mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m) { customView = m; }
    void ResetWorldToCameraMatrix() { customView.reset(); }
    Mat4 projectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m) { customProjection = m; }
    void ResetProjectionMatrix() { customProjection.reset(); }
    bool HasCustomProjection() const { return customProjection.has_value(); }
    // The projection the camera's own fields give (no custom matrix).
    Mat4 CalculateProjection(float aspectRatio) const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
    Ray ViewportPointToRay(const Vec2& viewport) const;

    // Cull distance of a layer with 0 and out-of-range entries resolved to the far plane.
    float CullDistance(int layer) const;

private:
    std::optional<Mat4> customView;
    std::optional<Mat4> customProjection;
};

}  // namespace vorn
