#pragma once
// The sun's shadow map for one camera: a depth picture of the casters from the sun's side,
// covering a sphere around the near part of the view (shadowDistance). Casters are found on the
// same grid the camera's own view uses, and repeated meshes are drawn instanced.
//
// Most casters never move (buildings, trees, lamps), and on a software renderer drawing them
// into the map costs about as much as a fifth of the frame. So the map is two: the settled
// casters are drawn into a kept map, again only when the covered region steps, the sun turns or
// that set changes; each frame copies it and draws only what moved lately (cars) on top.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/GlState.h"

namespace vorn {

class Camera;
class RenderWorld;
class ShaderLibrary;
struct RenderItem;
struct RenderStats;

class ShadowPass {
public:
    ~ShadowPass() { Release(); }
    void Release();

    // Draws the map and fills the pass's shadow matrix and mode; false when the map cannot
    // be made (shadows are then off for good, logged once). isSolidCaster says whether an
    // item casts (its flag, and a material that is not blended).
    bool Render(Camera& cam, PassState& pass, RenderWorld& world, ShaderLibrary& library,
                GlState& state, InstanceBuffer& instanceBuffer, RenderStats& stats,
                const std::function<bool(RenderItem&)>& isSolidCaster);

    // Frames a caster must have stood still to be drawn into the kept map.
    static constexpr uint64_t SETTLE_FRAMES = 30;
    // The sun's direction the map follows moves in steps of about this angle (radians), so a
    // slowly turning sun redraws the kept map a few times a second rather than every frame.
    static constexpr float SUN_STEP = 0.004f;

    int mapSize = 1024;
    float distance = 40.f;
    bool instancing = true;
    bool softEdges = true;  // off: hard edges even for a soft-shadowed sun
    // The map this frame's draws sample (the kept one itself when nothing moving casts).
    GLuint texture() const { return sampled; }
    int textureSize() const { return texSize; }
    // Times the kept map of settled casters was drawn since the pass was made.
    uint64_t settledRedraws() const { return redraws; }

private:
    bool EnsureTarget(int size);
    bool MakeDepthTarget(int size, GLuint& fboOut, GLuint& texOut);
    Mat4 LightViewProjection(const Camera& cam, const PassState& pass, const Vec3& sunDir, int size,
                             float& texel, Vec3& areaMin, Vec3& areaMax) const;
    void DrawCasters(const std::vector<const RenderItem*>& list, InstanceBuffer& instanceBuffer,
                     RenderStats& stats, const ShaderProgram& plain,
                     const ShaderProgram* instanced);

    // The settled casters alone, one map per camera that draws shadows (the mirror's view
    // covers another region than the main camera's).
    struct Kept {
        GLuint fbo = 0, tex = 0;
        bool valid = false;
        Mat4 viewProj{0.f};
        uint64_t signature = 0;
        uint64_t usedFrame = 0;
    };
    void SetFilter(GLuint texture) const;

    GLuint fbo = 0, tex = 0;  // this frame's map
    GLuint sampled = 0;
    int texSize = 0;
    bool nearestFilter = false;
    std::unordered_map<const Camera*, Kept> kept;
    uint64_t redraws = 0;
    bool aimed = false;
    Vec3 aimedSunDir{0.f, 1.f, 0.f};
    std::vector<const RenderItem*> settled, moving;
    std::vector<Mat4> matrices;
};

}  // namespace vorn
