#pragma once
// The sun's shadow map for one camera: a depth picture of the casters from the sun's side,
// covering a sphere around the near part of the view (shadowDistance). Casters are found on the
// same grid the camera's own view uses, and repeated meshes are drawn instanced.
#include <cstdint>
#include <functional>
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

    int mapSize = 1024;
    float distance = 40.f;
    bool instancing = true;
    GLuint texture() const { return tex; }
    int textureSize() const { return texSize; }

private:
    bool EnsureTarget(int size);
    Mat4 LightViewProjection(const Camera& cam, const PassState& pass, const Vec3& sunDir, int size,
                             float& texel, Vec3& areaMin, Vec3& areaMax) const;
    void DrawCasters(InstanceBuffer& instanceBuffer, RenderStats& stats, const ShaderProgram& plain,
                     const ShaderProgram* instanced);

    GLuint fbo = 0, tex = 0;
    int texSize = 0;
    std::vector<const RenderItem*> casters;
    std::vector<Mat4> matrices;
};

}  // namespace vorn
