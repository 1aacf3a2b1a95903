#pragma once
// GL state for the 3D passes: blending, depth writes and face culling set only when they
// change, and the uniforms a program reads (the pass's camera and lighting, a material's
// properties, the local lights picked for a draw).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/RenderWorld.h"
#include "engine/desktop/ShaderLibrary.h"

namespace vorn {

class GpuCache;
class Material;
class Texture;

// One camera's pass: its matrices and what the shadow map covers.
struct PassState {
    Mat4 view{1.f}, proj{1.f}, viewProj{1.f};
    Vec3 cameraPos{0.f};
    Vec3 cameraForward{0.f, 0.f, 1.f};
    Mat4 shadowMatrix{1.f};
    int shadowMode = 0;  // 0 none, 1 hard, 2 soft
    float shadowStrength = 1.f;
    float shadowNormalOffset = 0.f;
    float shadowTexel = 0.f;
    Vec3 reflectionTint{1.f};  // scales the environment map
    uint64_t stamp = 0;
};

// Per-instance model matrices for instanced draws: filled once per pass, then each batch points
// its mesh's instance attributes (4-7) at its own run of matrices.
class InstanceBuffer {
public:
    ~InstanceBuffer() { Release(); }
    void Release();
    void Upload(const std::vector<Mat4>& matrices);
    // Binds the mesh's vertex array with its instance attributes starting at matrix `first`.
    void Bind(GLuint vao, uint32_t first);

private:
    GLuint vbo = 0;
    size_t capacity = 0;
};

class GlState {
public:
    GlState(GpuCache& cache, const RenderWorld& world) : gpu(cache), scene(world) {}

    void Apply(BlendMode blend, bool depthWrite, CullMode cull);
    // Forget what is set (something outside changed GL state).
    void Invalidate() { blend = depthWrite = cull = -1; }
    void NoteDepthWrite(bool on) { depthWrite = on ? 1 : 0; }

    // Binds the program and sets its pass-wide uniforms once per pass.
    void Use(const ShaderProgram& p, const PassState& pass);
    void SetFrameUniforms(const ShaderProgram& p, const PassState& pass);
    // Every material property the program reads, with the shader's defaults for unset ones;
    // mainTexOverride replaces "_MainTex" (sprites).
    void SetMaterialUniforms(const ShaderProgram& p, const Material* m,
                             const std::shared_ptr<Texture>& mainTexOverride = nullptr);
    void SetLocalLights(const ShaderProgram& p, int count, const LightPicks& lights);

private:
    GpuCache& gpu;
    const RenderWorld& scene;
    int blend = -1, depthWrite = -1, cull = -1;
};

}  // namespace vorn
