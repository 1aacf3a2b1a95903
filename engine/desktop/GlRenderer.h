#pragma once
// Draws the active scene with OpenGL 3.3 core: every running camera, its meshes, sprites, sky,
// the sun's shadow map, head lamps and other local lights, fog and projectors.
//
// Per frame: cameras that draw into a render texture go first (by depth), then screen cameras
// (by depth). Per camera: shadow map (when the sun casts shadows), opaque objects front to back,
// the sky behind them, blended objects and sprites back to front, then projectors on top of
// what they hit. Objects are culled by the camera's mask, its frustum and the per-layer cull
// distances.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GpuCache.h"
#include "engine/desktop/ShaderLibrary.h"
#include "engine/render/Rect.h"

namespace vorn {

class Camera;
class Material;
class MeshRenderer;
class SpriteRenderer;
class Light;
class Node;
class RenderSettings;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int culled = 0;
    int shadowCasters = 0;
    size_t uploadedBytes = 0;
};

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;

    bool Init();
    void Release();
    // Draws once with a program off-screen, so the driver's one-time set-up for drawing happens
    // now (at start) rather than in the middle of the first frame.
    void WarmUp();

    // Draws every running camera; screen cameras draw into screenFbo of the given size. With no
    // camera at all the screen is cleared to the backdrop colour.
    void RenderFrame(GLuint screenFbo, int width, int height);

    // Share of the screen's pixels (per side) the 3D picture of screen cameras is drawn at,
    // 0.25..1; below 1 it is drawn smaller and stretched to the screen (the interface is not
    // affected). The desktop backend lowers it when frames take too long.
    float renderScale = 1.f;

    ShaderLibrary& shaders() { return library; }
    GpuCache& cache() { return gpu; }
    const RenderStats& stats() const { return frameStats; }

    // The sun's shadows (also off when the sun's own setting is None).
    bool shadowsEnabled = true;
    int shadowMapSize = 1024;
    float shadowDistance = 40.f;  // metres from the camera that the shadow map covers
    static constexpr int MAX_LOCAL_LIGHTS = 4;
    static constexpr float BACKDROP[3] = {0.07f, 0.08f, 0.11f};

private:
    struct Item {
        MeshRenderer* renderer = nullptr;
        Node* node = nullptr;
        const GpuMesh* mesh = nullptr;
        Mat4 model{1.f};
        glm::mat3 normalMatrix{1.f};
        Vec3 boundsMin{0.f}, boundsMax{0.f};
        int layer = 0;
        int lightCount = 0;
        std::array<int, MAX_LOCAL_LIGHTS> lights{};  // indices into localLights
    };
    struct SpriteItem {
        SpriteRenderer* renderer = nullptr;
        Node* node = nullptr;
        Mat4 model{1.f};
        Vec3 center{0.f};
        Vec3 boundsMin{0.f}, boundsMax{0.f};
        int layer = 0;
        int lightCount = 0;
        std::array<int, MAX_LOCAL_LIGHTS> lights{};
    };
    struct Draw {
        const Item* item = nullptr;
        const SpriteItem* sprite = nullptr;
        int submesh = 0;
        Material* material = nullptr;
        const ShaderProgram* program = nullptr;
        int queue = 2000;
        float distance = 0.f;
    };
    struct LocalLight {
        Vec3 position{0.f};
        Vec3 direction{0.f, 0.f, 1.f};
        Color color;
        float range = 10.f;
        float cosOuter = -2.f;  // -2: point light
        float invCosSpan = 1.f;
        uint32_t cullingMask = ~0u;
    };
    struct PassState {
        Mat4 view{1.f}, proj{1.f}, viewProj{1.f};
        Vec3 cameraPos{0.f};
        Vec3 cameraForward{0.f, 0.f, 1.f};
        Mat4 shadowMatrix{1.f};
        int shadowMode = 0;  // 0 none, 1 hard, 2 soft
        float shadowStrength = 1.f;
        float shadowNormalOffset = 0.f;
        uint64_t stamp = 0;
    };

    void Gather();
    void RenderCamera(Camera& cam, GLuint fbo, int targetWidth, int targetHeight, float scale = 1.f);
    bool EnsureScaledTarget(int width, int height);
    bool RenderShadowMap(Camera& cam, PassState& pass);
    void DrawSky(const PassState& pass, const RenderSettings& env);
    void DrawItem(const Draw& d, const PassState& pass);
    void DrawProjectors(const std::vector<Draw>& opaque, const PassState& pass);
    void SetFrameUniforms(const ShaderProgram& p, const PassState& pass);
    void SetMaterialUniforms(const ShaderProgram& p, const Material* m,
                             const std::shared_ptr<Texture>& mainTexOverride);
    // Picks the strongest spot and point lights that reach a box (at most MAX_LOCAL_LIGHTS).
    int PickLights(const Vec3& bmin, const Vec3& bmax, int layer, std::array<int, MAX_LOCAL_LIGHTS>& out) const;
    void SetLocalLights(const ShaderProgram& p, int count, const std::array<int, MAX_LOCAL_LIGHTS>& lights);
    unsigned VariantFor(bool receivesShadows, int lightCount, bool shadowsOn) const;
    unsigned FogVariant() const;
    void ApplyState(BlendMode blend, bool depthWrite, CullMode cull);

    ShaderLibrary library;
    GpuCache gpu;
    RenderStats frameStats;
    std::vector<Item> items;
    std::vector<SpriteItem> sprites;
    std::vector<LocalLight> localLights;
    Light* sun = nullptr;
    Vec3 sunDir{0.3f, 0.85f, 0.4f};
    Vec3 sunColor{0.f};
    Vec3 ambientSky{0.f}, ambientGround{0.f};
    Vec4 fog{0.f};
    Vec3 fogColor{0.f};
    uint64_t passCounter = 0;
    uint64_t frameCounter = 0;
    bool frontFaceInverted = false;

    GLuint scaledFbo = 0, scaledColor = 0, scaledDepth = 0;
    int scaledW = 0, scaledH = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowTexSize = 0;
    GLuint skyVao = 0;
    GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
    std::shared_ptr<Material> spriteMaterial;
    std::shared_ptr<Material> skyMaterial;

    // Cached GL state.
    int curBlend = -1, curDepthWrite = -1, curCull = -1;
};

}  // namespace vorn
