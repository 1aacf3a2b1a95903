#pragma once
// Draws the active scene with OpenGL 3.3 core: every running camera, its meshes, sprites, sky,
// the sun's shadow map, head lamps and other local lights, fog and projectors.
//
// Per frame: the render world catches up with the scene (RenderWorld), then cameras that draw
// into a render texture go first (by depth), then screen cameras (by depth). Per camera: the
// grid gives what may be in view, which is culled by the camera's mask, its frustum and the
// per-layer cull distances (culling); the draws are sorted and repeated meshes grouped into
// instanced draws (DrawQueue); then the passes: shadow map (ShadowPass, when the sun casts
// shadows), opaque objects front to back, the sky behind them, blended objects and sprites back
// to front, then projectors on top of what they hit. GL state changes go through GlState.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/DrawQueue.h"
#include "engine/desktop/EnvironmentMap.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlState.h"
#include "engine/desktop/GpuCache.h"
#include "engine/desktop/RenderWorld.h"
#include "engine/desktop/ShaderLibrary.h"
#include "engine/desktop/ShadowPass.h"
#include "engine/render/Rect.h"

namespace vorn {

class Camera;
class Material;
struct QualityTier;
class RenderSettings;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int instanced = 0;  // objects drawn as instances of a shared draw
    int culled = 0;     // running renderers a camera did not draw (summed over cameras)
    int shadowCasters = 0;
    int gridColumns = 0;   // grid columns the views visited
    int lightsInView = 0;  // lit spot and point lights whose reach overlaps a view (summed)
    size_t uploadedBytes = 0;
};

class GlRenderer {
public:
    GlRenderer() : world(gpu), state(gpu, world) {}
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

    // Stretches the last frame's smaller 3D picture over the given target again; false when
    // the last frame was drawn at full size.
    bool ShowScaledPicture(GLuint fbo, int width, int height);

    // Share of the screen's pixels (per side) the 3D picture of screen cameras is drawn at,
    // 0.25..1; below 1 it is drawn smaller and stretched to the screen (the interface is not
    // affected). The desktop backend lowers it when frames take too long.
    float renderScale = 1.f;

    ShaderLibrary& shaders() { return library; }
    GpuCache& cache() { return gpu; }
    const RenderStats& stats() const { return frameStats; }
    // Times the sun's kept map of settled casters was drawn (see ShadowPass).
    uint64_t settledShadowRedraws() const { return shadows.settledRedraws(); }

    // The sun's shadows (also off when the sun's own setting is None).
    bool shadowsEnabled = true;
    int shadowMapSize = 1024;
    float shadowDistance = 40.f;  // metres from the camera that the shadow map covers
    // Repeated meshes drawn as one instanced draw; off, every object is its own draw.
    bool instancing = true;
    // Surfaces farther than this (metres, to their nearest point) are lit at their vertices
    // when their shader allows it; nearer ones per pixel.
    float pixelLightingDistance = 1e9f;
    // Surfaces no lamp reaches are lit at their vertices whatever their distance.
    bool vertexLitInDaylight = false;
    // Lamps lit per pixel on a near surface (the strongest; a far one takes up to four).
    int pixelLights = MAX_LOCAL_LIGHTS;
    // Per-layer cull distances are multiplied by this.
    float drawDistanceScale = 1.f;
    // Off: shadow edges are one nearest texel even for soft-shadowed suns (cheaper lookups).
    bool softShadows = true;
    // Takes a quality tier's renderer settings (not the render scale: the backend owns that).
    void ApplyQuality(const QualityTier& tier);
    static constexpr int MAX_LOCAL_LIGHTS = vorn::MAX_LOCAL_LIGHTS;
    // Lamps are picked for what lies this far (metres) ahead of the camera (RenderWorld).
    static constexpr float LAMP_FOCUS_AHEAD = 8.f;
    static constexpr float BACKDROP[3] = {0.07f, 0.08f, 0.11f};

private:
    void RenderCamera(Camera& cam, GLuint fbo, int targetWidth, int targetHeight, float scale = 1.f,
                      const RectInt* viewport = nullptr);
    // A screen camera with a draw interval or resolution of its own: drawn into its kept
    // picture when due, which then goes onto the screen.
    void RenderKeptView(Camera& cam, GLuint fbo, int targetWidth, int targetHeight, float scale);
    RectInt ScreenViewport(const Camera& cam, int targetWidth, int targetHeight, float scale) const;
    // Culling and sorting: what the camera sees, as draws in the queue.
    void CollectDraws(Camera& cam, const PassState& pass, bool shadowsOn);
    bool EnsureScaledTarget(int width, int height);
    const SlotCache& Slot(RenderItem& item, int slot);
    bool CastsSolidShadow(RenderItem& item);
    void Submit(const DrawBatch& b, const PassState& pass);
    void DrawSprite(const Draw& d, const PassState& pass);
    void DrawSky(const PassState& pass, const RenderSettings& env);
    void DrawProjectors(const PassState& pass);
    // Screen effects of the camera (ColorCorrection) over the viewport just drawn.
    void ApplyColorCorrection(const Camera& cam, const RectInt& vp);
    unsigned VariantFor(bool receivesShadows, int lightCount, bool shadowsOn) const;
    unsigned FogVariant() const;

    ShaderLibrary library;
    GpuCache gpu;
    RenderWorld world;
    GlState state;
    ShadowPass shadows;
    EnvironmentMap environment;
    InstanceBuffer instanceBuffer;
    DrawQueue queue;
    RenderStats frameStats;
    uint64_t passCounter = 0;
    uint64_t frameCounter = 0;

    struct KeptView {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool valid = false;
        uint64_t drawnFrame = 0, usedFrame = 0;
    };
    static void ReleaseKeptView(KeptView& k);
    std::unordered_map<const Camera*, KeptView> keptViews;

    GLuint scaledFbo = 0, scaledColor = 0, scaledDepth = 0;
    int scaledW = 0, scaledH = 0;
    bool scaledLast = false;  // the last frame's 3D picture is in scaledFbo
    GLuint skyVao = 0;
    GLuint effectCopy = 0;  // the picture a screen effect reads
    int effectW = 0, effectH = 0;
    GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
    std::shared_ptr<Material> spriteMaterial;
    std::shared_ptr<Material> skyMaterial;
};

}  // namespace vorn
