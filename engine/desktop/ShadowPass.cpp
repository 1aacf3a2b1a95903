#include "engine/desktop/ShadowPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/desktop/RenderWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

void ShadowPass::Release() {
    if (!gl::DeleteFramebuffers) return;
    for (auto& [cam, k] : kept) {
        if (k.fbo) gl::DeleteFramebuffers(1, &k.fbo);
        if (k.tex) gl::DeleteTextures(1, &k.tex);
    }
    kept.clear();
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (tex) gl::DeleteTextures(1, &tex);
    fbo = tex = sampled = 0;
    texSize = 0;
}

void ShadowPass::SetFilter(GLuint texture) const {
    // Soft: the sampler's bilinear compare blends four texels; hard: the nearest one.
    gl::BindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = nearestFilter ? GL_NEAREST : GL_LINEAR;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

bool ShadowPass::MakeDepthTarget(int size, GLuint& fboOut, GLuint& texOut) {
    gl::GenTextures(1, &texOut);
    gl::BindTexture(GL_TEXTURE_2D, texOut);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                   GL_FLOAT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &fboOut);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fboOut);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texOut, 0);
    gl::DrawBuffer(GL_NONE);
    gl::ReadBuffer(GL_NONE);
    return gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool ShadowPass::EnsureTarget(int size) {
    if (fbo && texSize == size) return true;
    Release();
    if (!MakeDepthTarget(size, fbo, tex)) {
        Log::Error("Shadow map {}x{} cannot be drawn into; shadows are off", size, size);
        return false;
    }
    texSize = size;
    SetFilter(tex);
    return true;
}

Mat4 ShadowPass::LightViewProjection(const Camera& cam, const PassState& pass, const Vec3& sunDir,
                                     int size, float& texel, Vec3& areaMin, Vec3& areaMax) const {
    // Bounding sphere of the slice of the view that the shadow map covers.
    const float reach = std::max(std::min(distance, cam.farClipPlane), 1.f);
    Mat4 inv = glm::inverse(pass.viewProj);
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 4; ++i) {
        Vec2 ndc((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f);
        Vec4 n = inv * Vec4(ndc, -1.f, 1.f), f = inv * Vec4(ndc, 1.f, 1.f);
        Vec3 nw = Vec3(n) / n.w, fw = Vec3(f) / f.w;
        float dn = glm::dot(nw - pass.cameraPos, pass.cameraForward);
        float df = glm::dot(fw - pass.cameraPos, pass.cameraForward);
        float t = df - dn > 1e-4f ? std::clamp((reach - dn) / (df - dn), 0.f, 1.f) : 1.f;
        corners[size_t(i)] = nw;
        corners[size_t(i + 4)] = nw + (fw - nw) * t;
    }
    Vec3 center(0.f);
    for (auto& c : corners) center += c / 8.f;
    float slice = 0.f;
    for (auto& c : corners) slice = std::max(slice, glm::length(c - center));

    // The map covers a sphere a margin larger than the slice, centred on a point that moves in
    // whole steps of the light's own axes: while the slice stays inside, the matrix is exactly
    // the same from frame to frame and the kept map stays good. Steps are whole texels, so
    // shadow edges stay put when it does step.
    const float margin = std::max(2.f, slice * 0.15f);
    const float radius = std::ceil(slice + margin);
    texel = 2.f * radius / float(size);
    // Snapping moves the centre by at most step * sqrt(3) / 2, which must stay within margin.
    const float step = std::max(texel, std::floor(margin * 1.15f / texel) * texel);
    Vec3 L = -sunDir;  // direction the light travels
    Vec3 up = std::abs(L.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 axes = glm::lookAt(Vec3(0.f), L, up);
    const Vec3 snapped = glm::round(Vec3(axes * Vec4(center, 1.f)) / step) * step;
    center = Vec3(glm::transpose(axes) * Vec4(snapped, 0.f));
    const float back = radius + 60.f;  // casters up to this far behind the slice still count
    Mat4 view = glm::lookAt(center - L * back, center, up);
    Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius);
    // The light's box in the world bounds the grid columns to visit.
    Mat4 toWorld = glm::inverse(proj * view);
    areaMin = Vec3(1e30f);
    areaMax = Vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        Vec4 c =
            toWorld * Vec4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
        Vec3 w = Vec3(c) / c.w;
        areaMin = glm::min(areaMin, w);
        areaMax = glm::max(areaMax, w);
    }
    return proj * view;
}

bool ShadowPass::Render(Camera& cam, PassState& pass, RenderWorld& world, ShaderLibrary& library,
                        GlState& state, InstanceBuffer& instanceBuffer, RenderStats& stats,
                        const std::function<bool(RenderItem&)>& isSolidCaster) {
    const int size = std::clamp(mapSize, 256, 4096);
    if (!EnsureTarget(size)) return false;
    if (!aimed || glm::dot(aimedSunDir, world.sunDir) < std::cos(SUN_STEP)) {
        aimedSunDir = world.sunDir;
        aimed = true;
    }
    float texel = 0.f;
    Vec3 areaMin, areaMax;
    const Mat4 lightVP = LightViewProjection(cam, pass, aimedSunDir, size, texel, areaMin, areaMax);
    const SpatialGrid::Planes lightPlanes = SpatialGrid::FrustumPlanes(lightVP);

    const Light& sun = *world.sun;
    const uint32_t mask = cam.cullingMask & sun.cullingMask;
    settled.clear();
    moving.clear();
    // What the kept map holds, independent of the order the grid gives: each settled caster,
    // where it stood and since when, summed.
    uint64_t signature = mask;
    const uint64_t frame = world.frameNumber();
    world.Query(lightPlanes, areaMin, areaMax, [&](RenderItem& it) {
        if (!(mask & (1u << (it.layer & 31))) || !it.renderer->castShadows) return;
        if (!isSolidCaster(it)) return;
        if (frame - it.movedFrame < SETTLE_FRAMES) {
            moving.push_back(&it);
            return;
        }
        settled.push_back(&it);
        uint64_t h = (uint64_t(world.IdOf(it)) + 1) * 0x9e3779b97f4a7c15ull;
        h ^= uint64_t(reinterpret_cast<uintptr_t>(it.renderer)) + (h << 6) + (h >> 2);
        h ^= uint64_t(reinterpret_cast<uintptr_t>(it.mesh)) + (h << 6) + (h >> 2);
        h ^= (it.movedFrame + 1) * 0xff51afd7ed558ccdull + (h << 6) + (h >> 2);
        signature += h * 0xc4ceb9fe1a85ec53ull | 1u;
    });
    // Same meshes next to each other: one instanced draw each.
    auto byMesh = [](const RenderItem* a, const RenderItem* b) { return a->mesh < b->mesh; };

    const ShaderProgram* plain = library.Find("Vorn/ShadowCaster");
    const ShaderProgram* instanced =
        instancing ? library.Find("Vorn/ShadowCaster", VARIANT_INSTANCED) : nullptr;
    if (!plain) return false;
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    state.NoteDepthWrite(true);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    // Only faces turned away from the light go into the map: closed shapes still cast their
    // full shadow, a lit surface never shadows itself, and open ground (which has no back
    // faces) costs nothing here.
    state.Apply(BlendMode::Opaque, true, CullMode::Back);
    gl::FrontFace(GL_CCW);  // with our clockwise fronts, culling "back" now removes the fronts
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.f, 2.f);
    for (const ShaderProgram* p : {plain, instanced}) {
        if (!p) continue;
        gl::UseProgram(p->id);
        gl::UniformMatrix4fv(p->Uniform("u_ViewProj"), 1, GL_FALSE, glm::value_ptr(lightVP));
    }
    gl::Viewport(0, 0, size, size);
    const bool hard = sun.shadows == LightShadows::Hard || !softEdges;
    if (hard != nearestFilter) {
        nearestFilter = hard;
        SetFilter(tex);
        for (auto& [c, k] : kept) SetFilter(k.tex);
    }
    // Maps of cameras that no longer draw are let go after a while.
    if (frame % 600 == 0)
        std::erase_if(kept, [&](const auto& entry) {
            const Kept& k = entry.second;
            if (frame - k.usedFrame < 600) return false;
            gl::DeleteFramebuffers(1, &k.fbo);
            gl::DeleteTextures(1, &k.tex);
            return true;
        });
    Kept& k = kept[&cam];
    k.usedFrame = frame;
    if (!k.fbo) {
        if (!MakeDepthTarget(size, k.fbo, k.tex)) {
            Log::Error("Shadow map {}x{} cannot be drawn into; shadows are off", size, size);
            return false;
        }
        SetFilter(k.tex);
    }
    if (!k.valid || signature != k.signature || lightVP != k.viewProj) {
        std::sort(settled.begin(), settled.end(), byMesh);
        gl::BindFramebuffer(GL_FRAMEBUFFER, k.fbo);
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(settled, instanceBuffer, stats, *plain, instanced);
        k.valid = true;
        k.signature = signature;
        k.viewProj = lightVP;
        ++redraws;
    }
    stats.shadowCasters += int(settled.size());
    sampled = k.tex;
    if (!moving.empty()) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, k.fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        gl::BlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        std::sort(moving.begin(), moving.end(), byMesh);
        DrawCasters(moving, instanceBuffer, stats, *plain, instanced);
        stats.shadowCasters += int(moving.size());
        sampled = tex;
    }
    gl::PolygonOffset(0.f, 0.f);
    gl::Disable(GL_POLYGON_OFFSET_FILL);

    Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f, 0.5f, 0.5f - 0.0004f)) *
                glm::scale(Mat4(1.f), Vec3(0.5f));
    pass.shadowMatrix = bias * lightVP;
    pass.shadowMode = hard ? 1 : 2;
    pass.shadowStrength = std::clamp(sun.shadowStrength, 0.f, 1.f);
    pass.shadowNormalOffset = texel * 1.5f;
    pass.shadowTexel = 1.f / float(size);
    return true;
}

void ShadowPass::DrawCasters(const std::vector<const RenderItem*>& casters,
                             InstanceBuffer& instanceBuffer, RenderStats& stats,
                             const ShaderProgram& plain, const ShaderProgram* instanced) {
    if (casters.empty()) return;
    matrices.clear();
    for (const RenderItem* it : casters) matrices.push_back(it->model);
    if (instanced) instanceBuffer.Upload(matrices);
    GLuint bound = 0;
    for (size_t i = 0; i < casters.size();) {
        size_t j = i + 1;
        while (j < casters.size() && casters[j]->mesh == casters[i]->mesh) ++j;
        const GpuMesh& mesh = *casters[i]->mesh;
        // Submeshes are stored one after another: the whole mesh is one range.
        const uint32_t first = mesh.submeshes.front().first;
        const uint32_t count = mesh.submeshes.back().first + mesh.submeshes.back().second - first;
        const void* offset = (void*)(uintptr_t(first) * 4);
        if (instanced && j - i > 1) {
            if (bound != instanced->id) gl::UseProgram(bound = instanced->id);
            instanceBuffer.Bind(mesh.vao, uint32_t(i));
            gl::DrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, offset,
                                      GLsizei(j - i));
            ++stats.drawCalls;
        } else {
            if (bound != plain.id) gl::UseProgram(bound = plain.id);
            gl::BindVertexArray(mesh.vao);
            for (size_t k = i; k < j; ++k) {
                gl::UniformMatrix4fv(plain.modelLoc, 1, GL_FALSE,
                                     glm::value_ptr(casters[k]->model));
                gl::DrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, offset);
                ++stats.drawCalls;
            }
        }
        i = j;
    }
}

}  // namespace vorn
