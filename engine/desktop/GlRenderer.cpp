#include "engine/desktop/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"

namespace vorn {
namespace {

using Planes = std::array<Vec4, 6>;

Planes FrustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool BoxInside(const Planes& planes, const Vec3& bmin, const Vec3& bmax) {
    for (const Vec4& p : planes) {
        Vec3 v(p.x >= 0 ? bmax.x : bmin.x, p.y >= 0 ? bmax.y : bmin.y, p.z >= 0 ? bmax.z : bmin.z);
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
    }
    return true;
}

void WorldBounds(const Mat4& m, const Vec3& lmin, const Vec3& lmax, Vec3& wmin, Vec3& wmax) {
    wmin = Vec3(1e30f);
    wmax = Vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        Vec3 c((i & 1) ? lmax.x : lmin.x, (i & 2) ? lmax.y : lmin.y, (i & 4) ? lmax.z : lmin.z);
        Vec3 w = Vec3(m * Vec4(c, 1.f));
        wmin = glm::min(wmin, w);
        wmax = glm::max(wmax, w);
    }
}

float Luminance(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

struct SpriteVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

void ForEachCallback(Camera& cam, void (CameraCallbacks::*call)(Camera&)) {
    if (!cam.node()) return;
    for (auto& c : cam.node()->Components())
        if (auto* cb = dynamic_cast<CameraCallbacks*>(c.get()); cb && c->IsRunning())
            (cb->*call)(cam);
}

}  // namespace

GlRenderer::~GlRenderer() {
    Release();
}

bool GlRenderer::Init() {
    if (!library.Build()) return false;
    gpu.Init();
    gl::GenVertexArrays(1, &skyVao);

    gl::GenVertexArrays(1, &spriteVao);
    gl::GenBuffers(1, &spriteVbo);
    gl::GenBuffers(1, &spriteIbo);
    gl::BindVertexArray(spriteVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    gl::BufferData(GL_ARRAY_BUFFER, 4 * sizeof(SpriteVertex), nullptr, GL_STREAM_DRAW);
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                            (void*)offsetof(SpriteVertex, position));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                            (void*)offsetof(SpriteVertex, normal));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                            (void*)offsetof(SpriteVertex, uv));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                            (void*)offsetof(SpriteVertex, color));
    gl::BindVertexArray(0);

    spriteMaterial = Material::Create("Vorn/Sprite", "Sprite default");
    skyMaterial = Material::Create("Vorn/Sky", "Sky default");
    return true;
}

void GlRenderer::WarmUp() {
    const ShaderProgram* p = library.Find("Vorn/Interface");
    if (!p) return;
    GLuint fbo = 0, color = 0;
    gl::GenTextures(1, &color);
    gl::BindTexture(GL_TEXTURE_2D, color);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    gl::Viewport(0, 0, 4, 4);
    gl::UseProgram(p->id);
    gl::BindVertexArray(skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::Finish();
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteTextures(1, &color);
}

void GlRenderer::Release() {
    if (!gl::DeleteBuffers) return;
    if (skyVao) gl::DeleteVertexArrays(1, &skyVao);
    if (spriteVao) gl::DeleteVertexArrays(1, &spriteVao);
    if (spriteVbo) gl::DeleteBuffers(1, &spriteVbo);
    if (spriteIbo) gl::DeleteBuffers(1, &spriteIbo);
    if (shadowFbo) gl::DeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) gl::DeleteTextures(1, &shadowTex);
    if (scaledFbo) gl::DeleteFramebuffers(1, &scaledFbo);
    if (scaledColor) gl::DeleteTextures(1, &scaledColor);
    if (scaledDepth) gl::DeleteRenderbuffers(1, &scaledDepth);
    skyVao = spriteVao = spriteVbo = spriteIbo = shadowFbo = shadowTex = 0;
    scaledFbo = scaledColor = scaledDepth = 0;
    gpu.Release();
    library.Release();
}

void GlRenderer::Gather() {
    sun = nullptr;
    float best = -1.f;
    localLights.clear();
    for (Light* l : Light::AllLights()) {
        if (l->type == LightType::Directional) {
            float s = l->intensity * Luminance(l->color);
            if (s > best) {
                best = s;
                sun = l;
            }
            continue;
        }
        if (l->intensity <= 0.f || l->range <= 0.f) continue;
        LocalLight ll;
        ll.position = l->node()->position();
        ll.direction = glm::normalize(l->node()->forward());
        ll.color = Color(l->color.r * l->intensity, l->color.g * l->intensity,
                         l->color.b * l->intensity, 1.f);
        ll.range = l->range;
        ll.cullingMask = l->cullingMask;
        if (l->type == LightType::Spot) {
            float half = glm::radians(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f);
            ll.cosOuter = std::cos(half);
            float cosInner = std::cos(half * 0.75f);
            ll.invCosSpan = 1.f / std::max(cosInner - ll.cosOuter, 1e-4f);
        }
        localLights.push_back(ll);
    }
    if (sun) {
        sunDir = -glm::normalize(sun->node()->forward());
        sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    } else {
        sunDir = glm::normalize(Vec3(0.3f, 0.85f, 0.4f));
        sunColor = Vec3(0.f);
    }

    items.clear();
    for (MeshRenderer* r : Node::FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsRunning() || !r->mesh || r->materialCount() == 0) continue;
        const GpuMesh* g = gpu.Mesh(r->mesh);
        if (!g || g->submeshes.empty()) continue;
        Item it;
        it.renderer = r;
        it.node = r->node();
        it.mesh = g;
        it.model = it.node->localToWorld();
        it.normalMatrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
        WorldBounds(it.model, g->bounds.min, g->bounds.max, it.boundsMin, it.boundsMax);
        it.layer = it.node->layer;
        it.lightCount = PickLights(it.boundsMin, it.boundsMax, it.layer, it.lights);
        items.push_back(it);
    }
    sprites.clear();
    for (SpriteRenderer* s : Node::FindObjectsOfType<SpriteRenderer>()) {
        if (!s->IsRunning() || !s->sprite || !s->sprite->texture) continue;
        SpriteItem it;
        it.renderer = s;
        it.node = s->node();
        it.model = it.node->localToWorld();
        const Sprite& sp = *s->sprite;
        float w = sp.rect.width / sp.pixelsPerUnit, h = sp.rect.height / sp.pixelsPerUnit;
        Vec3 lmin(-sp.pivot.x * w, -sp.pivot.y * h, 0.f),
            lmax((1 - sp.pivot.x) * w, (1 - sp.pivot.y) * h, 0.f);
        WorldBounds(it.model, lmin, lmax, it.boundsMin, it.boundsMax);
        it.center = (it.boundsMin + it.boundsMax) * 0.5f;
        it.layer = it.node->layer;
        it.lightCount = PickLights(it.boundsMin, it.boundsMax, it.layer, it.lights);
        sprites.push_back(it);
    }

    RenderSettings& env = RenderSettings::Current();
    Vec3 amb =
        Vec3(env.ambientLight.r, env.ambientLight.g, env.ambientLight.b) * env.ambientIntensity;
    ambientSky = amb;
    ambientGround = amb * 0.55f;
    fog = env.fog ? Vec4(float(int(env.fogMode)), env.fogDensity, env.fogStartDistance,
                         env.fogEndDistance)
                  : Vec4(0.f);
    fogColor = Vec3(env.fogColor.r, env.fogColor.g, env.fogColor.b);
}

void GlRenderer::RenderFrame(GLuint screenFbo, int width, int height) {
    ++frameCounter;
    frameStats = {};
    library.Refresh();
    Gather();
    std::vector<Camera*> cams = Camera::allCameras();
    std::vector<Camera*> toTexture, toScreen;
    for (Camera* c : cams) (c->targetTexture ? toTexture : toScreen).push_back(c);
    for (Camera* c : toTexture) {
        GpuRenderTarget* t = gpu.Target(c->targetTexture);
        if (!t) continue;
        RenderCamera(*c, t->fbo, t->width, t->height);
        t->gpuNewer = true;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    if (toScreen.empty()) {
        gl::Viewport(0, 0, width, height);
        gl::ClearColor(BACKDROP[0], BACKDROP[1], BACKDROP[2], 1.f);
        gl::DepthMask(GL_TRUE);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const float scale = std::clamp(renderScale, 0.25f, 1.f);
    const int sw = std::max(1, int(std::lround(width * scale))),
              sh = std::max(1, int(std::lround(height * scale)));
    if (!toScreen.empty() && scale < 0.999f && EnsureScaledTarget(sw, sh)) {
        // Cameras draw into the smaller picture as they would into the screen (clearing,
        // layering by depth), and the result is stretched over the screen once.
        gl::BindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
        gl::Viewport(0, 0, sw, sh);
        gl::ClearColor(BACKDROP[0], BACKDROP[1], BACKDROP[2], 1.f);
        gl::DepthMask(GL_TRUE);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (Camera* c : toScreen) RenderCamera(*c, scaledFbo, sw, sh, float(sw) / float(width));
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, screenFbo);
        gl::BlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    } else {
        for (Camera* c : toScreen) RenderCamera(*c, screenFbo, width, height);
    }
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    if (frameCounter % 300 == 0) gpu.Collect();
    frameStats.uploadedBytes = gpu.TakeUploadedBytes();
}

void GlRenderer::ApplyState(BlendMode blend, bool depthWrite, CullMode cull) {
    if (curBlend != int(blend)) {
        curBlend = int(blend);
        if (blend == BlendMode::Opaque) {
            gl::Disable(GL_BLEND);
        } else {
            gl::Enable(GL_BLEND);
            if (blend == BlendMode::Alpha)
                gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                      GL_ONE_MINUS_SRC_ALPHA);
            else
                gl::BlendFunc(GL_ONE, GL_ONE);
        }
    }
    if (curDepthWrite != int(depthWrite)) {
        curDepthWrite = int(depthWrite);
        gl::DepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (curCull != int(cull)) {
        curCull = int(cull);
        if (cull == CullMode::Off) {
            gl::Disable(GL_CULL_FACE);
        } else {
            gl::Enable(GL_CULL_FACE);
            gl::CullFace(GL_BACK);
        }
    }
}

bool GlRenderer::EnsureScaledTarget(int width, int height) {
    if (scaledFbo && scaledW == width && scaledH == height) return true;
    if (scaledFbo) gl::DeleteFramebuffers(1, &scaledFbo);
    if (scaledColor) gl::DeleteTextures(1, &scaledColor);
    if (scaledDepth) gl::DeleteRenderbuffers(1, &scaledDepth);
    GLint previous = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl::ActiveTexture(GL_TEXTURE15);
    gl::GenTextures(1, &scaledColor);
    gl::BindTexture(GL_TEXTURE_2D, scaledColor);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::GenRenderbuffers(1, &scaledDepth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, scaledDepth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl::GenFramebuffers(1, &scaledFbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledColor, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth);
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    scaledW = width;
    scaledH = height;
    if (!ok) {
        Log::Error("Scaled picture {}x{} cannot be drawn into; drawing at full size", width,
                   height);
        renderScale = 1.f;
    }
    return ok;
}

void GlRenderer::RenderCamera(Camera& cam, GLuint fbo, int targetWidth, int targetHeight,
                              float scale) {
    ForEachCallback(cam, &CameraCallbacks::OnPreCull);
    ++frameStats.cameras;
    RectInt vp = cam.pixelRect();
    if (scale < 1.f) {
        vp.x = int(std::lround(vp.x * scale));
        vp.y = int(std::lround(vp.y * scale));
        vp.width = int(std::lround(vp.width * scale));
        vp.height = int(std::lround(vp.height * scale));
    }
    vp.width = std::min(vp.width, targetWidth - vp.x);
    vp.height = std::min(vp.height, targetHeight - vp.y);
    if (vp.width <= 0 || vp.height <= 0) return;

    PassState pass;
    pass.view = cam.worldToCameraMatrix();
    pass.proj = cam.projectionMatrix();
    pass.viewProj = pass.proj * pass.view;
    pass.cameraPos = cam.node()->position();
    pass.cameraForward = glm::normalize(cam.node()->forward());
    pass.stamp = ++passCounter;
    const Planes planes = FrustumPlanes(pass.viewProj);

    auto culledByDistance = [&](const Vec3& center, int layer) {
        if (layer < 0 || layer >= Camera::LAYER_COUNT ||
            cam.layerCullDistances[size_t(layer)] <= 0.f)
            return false;
        Vec3 d = center - pass.cameraPos;
        float dist = cam.layerCullSpherical ? glm::length(d) : glm::dot(d, pass.cameraForward);
        return dist > cam.CullDistance(layer);
    };

    const bool shadowsOn =
        shadowsEnabled && sun && sun->shadows != LightShadows::None && sun->intensity > 0.f;
    std::vector<Draw> opaque, blended;
    for (const Item& it : items) {
        if (!(cam.cullingMask & (1u << (it.layer & 31)))) continue;
        Vec3 center = (it.boundsMin + it.boundsMax) * 0.5f;
        if (!BoxInside(planes, it.boundsMin, it.boundsMax) || culledByDistance(center, it.layer)) {
            ++frameStats.culled;
            continue;
        }
        const auto& mats = it.renderer->sharedMaterials();
        const int subCount = int(it.mesh->submeshes.size());
        for (int slot = 0; slot < int(mats.size()); ++slot) {
            Material* m = mats[size_t(slot)].get();
            if (!m) continue;
            Draw d;
            d.item = &it;
            // Materials beyond the submeshes draw the last submesh again (overlay passes).
            d.submesh = std::min(slot, subCount - 1);
            d.material = m;
            ShaderEntry& shader = library.Entry(m->shader);
            unsigned variant = VariantFor(it.renderer->receiveShadows, it.lightCount, shadowsOn) |
                               ShaderLibrary::UnsetTextureBits(shader, *m);
            d.program = &library.Get(shader, variant);
            d.queue = m->renderQueue >= 0 ? m->renderQueue : d.program->queue;
            d.distance = glm::dot(center - pass.cameraPos, pass.cameraForward);
            (d.queue < 2500 ? opaque : blended).push_back(d);
        }
    }
    for (const SpriteItem& s : sprites) {
        if (!(cam.cullingMask & (1u << (s.layer & 31)))) continue;
        if (!BoxInside(planes, s.boundsMin, s.boundsMax) || culledByDistance(s.center, s.layer)) {
            ++frameStats.culled;
            continue;
        }
        Draw d;
        d.sprite = &s;
        d.material = s.renderer->material ? s.renderer->material.get() : spriteMaterial.get();
        d.program = &library.Get(d.material->shader, VariantFor(false, s.lightCount, shadowsOn));
        d.queue = d.material->renderQueue >= 0 ? d.material->renderQueue
                                               : std::max(d.program->queue, 2500);
        d.distance = glm::dot(s.center - pass.cameraPos, pass.cameraForward);
        blended.push_back(d);
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const Draw& a, const Draw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance < b.distance;
    });
    std::stable_sort(blended.begin(), blended.end(), [](const Draw& a, const Draw& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        int oa = a.sprite ? a.sprite->renderer->sortingOrder : 0;
        int ob = b.sprite ? b.sprite->renderer->sortingOrder : 0;
        if (oa != ob) return oa < ob;
        return a.distance > b.distance;
    });

    curBlend = curDepthWrite = curCull = -1;
    if (shadowsOn && !RenderShadowMap(cam, pass)) {
        // The map could not be made: draw this camera's shadowed programs as unshadowed ones.
        for (auto* list : {&opaque, &blended})
            for (Draw& d : *list)
                d.program =
                    &library.Get(d.program->name, d.program->variant & ~unsigned(VARIANT_SHADOWS));
    }

    ForEachCallback(cam, &CameraCallbacks::OnPreRender);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::Viewport(vp.x, vp.y, vp.width, vp.height);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(vp.x, vp.y, vp.width, vp.height);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    curDepthWrite = 1;
    const RenderSettings& env = RenderSettings::Current();
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            Color bg = cam.backgroundColor;
            gl::ClearColor(bg.r, bg.g, bg.b, bg.a);
            gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            gl::Clear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    // Our meshes wind their front faces clockwise as seen by the camera.
    frontFaceInverted = Camera::invertCulling;
    gl::FrontFace(frontFaceInverted ? GL_CCW : GL_CW);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, pass.shadowMode ? shadowTex : gpu.DepthDummy());

    for (const Draw& d : opaque) DrawItem(d, pass);
    if (cam.clearFlags == CameraClearFlags::Skybox) DrawSky(pass, env);
    for (const Draw& d : blended) DrawItem(d, pass);
    DrawProjectors(opaque, pass);

    gl::PolygonOffset(0.f, 0.f);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::FrontFace(GL_CCW);
    curBlend = curDepthWrite = curCull = -1;
    ForEachCallback(cam, &CameraCallbacks::OnPostRender);
}

bool GlRenderer::RenderShadowMap(Camera& cam, PassState& pass) {
    const int size = std::clamp(shadowMapSize, 256, 4096);
    if (!shadowFbo || shadowTexSize != size) {
        if (shadowFbo) gl::DeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) gl::DeleteTextures(1, &shadowTex);
        gl::GenTextures(1, &shadowTex);
        gl::BindTexture(GL_TEXTURE_2D, shadowTex);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                       GL_FLOAT, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl::GenFramebuffers(1, &shadowFbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        gl::DrawBuffer(GL_NONE);
        gl::ReadBuffer(GL_NONE);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Shadow map {}x{} cannot be drawn into; shadows are off", size, size);
            shadowsEnabled = false;
            return false;
        }
        shadowTexSize = size;
    }

    // Bounding sphere of the slice of the view that the shadow map covers.
    const float reach = std::max(std::min(shadowDistance, cam.farClipPlane), 1.f);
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
    float radius = 0.f;
    for (auto& c : corners) radius = std::max(radius, glm::length(c - center));
    radius = std::ceil(radius);

    Vec3 L = -sunDir;  // direction the light travels
    Vec3 up = std::abs(L.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float back = radius + 60.f;  // casters up to this far behind the slice still count
    Mat4 view = glm::lookAt(center - L * back, center, up);
    // Snap to whole texels so the shadow edges stay put while the camera moves.
    float texel = 2.f * radius / float(size);
    Vec4 origin = view * Vec4(0, 0, 0, 1);
    Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
    view = glm::translate(Mat4(1.f), Vec3(snapped - Vec2(origin), 0.f)) * view;
    Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius);
    Mat4 lightVP = proj * view;
    const Planes lightPlanes = FrustumPlanes(lightVP);

    const ShaderProgram* caster = library.Find("Vorn/ShadowCaster");
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    gl::Viewport(0, 0, size, size);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    curDepthWrite = 1;
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    // Only faces turned away from the light go into the map: closed shapes still cast their
    // full shadow, a lit surface never shadows itself, and open ground (which has no back
    // faces) costs nothing here.
    ApplyState(BlendMode::Opaque, true, CullMode::Back);
    gl::FrontFace(GL_CCW);  // with our clockwise fronts, culling "back" now removes the fronts
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.f, 2.f);
    gl::UseProgram(caster->id);
    gl::UniformMatrix4fv(caster->Uniform("u_ViewProj"), 1, GL_FALSE, glm::value_ptr(lightVP));
    const GLint modelLoc = caster->Uniform("u_Model");
    const uint32_t mask = cam.cullingMask & sun->cullingMask;
    for (const Item& it : items) {
        if (!it.renderer->castShadows || !(mask & (1u << (it.layer & 31)))) continue;
        if (!BoxInside(lightPlanes, it.boundsMin, it.boundsMax)) continue;
        bool solid = false;
        for (auto& m : it.renderer->sharedMaterials())
            if (m)
                solid |= (m->renderQueue >= 0 ? m->renderQueue
                                              : ShaderRegistry::QueueOf(m->shader)) < 2500;
        if (!solid) continue;
        gl::UniformMatrix4fv(modelLoc, 1, GL_FALSE, glm::value_ptr(it.model));
        gl::BindVertexArray(it.mesh->vao);
        for (auto [first, count] : it.mesh->submeshes)
            gl::DrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                             (void*)(uintptr_t(first) * 4));
        ++frameStats.shadowCasters;
        ++frameStats.drawCalls;
    }
    gl::PolygonOffset(0.f, 0.f);
    gl::Disable(GL_POLYGON_OFFSET_FILL);

    Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f, 0.5f, 0.5f - 0.0004f)) *
                glm::scale(Mat4(1.f), Vec3(0.5f));
    pass.shadowMatrix = bias * lightVP;
    pass.shadowMode = sun->shadows == LightShadows::Soft ? 2 : 1;
    pass.shadowStrength = std::clamp(sun->shadowStrength, 0.f, 1.f);
    pass.shadowNormalOffset = texel * 1.5f;
    return true;
}

void GlRenderer::SetFrameUniforms(const ShaderProgram& p, const PassState& pass) {
    p.passStamp = pass.stamp;
    auto set3 = [&](const char* n, const Vec3& v) {
        if (GLint l = p.Uniform(n); l >= 0) gl::Uniform3f(l, v.x, v.y, v.z);
    };
    if (GLint l = p.Uniform("u_ViewProj"); l >= 0)
        gl::UniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    if (GLint l = p.Uniform("u_ShadowMatrix"); l >= 0)
        gl::UniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(pass.shadowMatrix));
    set3("u_CameraPos", pass.cameraPos);
    set3("u_AmbientSky", ambientSky);
    set3("u_AmbientGround", ambientGround);
    set3("u_SunDir", sunDir);
    set3("u_SunColor", sunColor);
    set3("u_FogColor", fogColor);
    if (GLint l = p.Uniform("u_Fog"); l >= 0) gl::Uniform4f(l, fog.x, fog.y, fog.z, fog.w);
    if (GLint l = p.Uniform("u_ShadowStrength"); l >= 0) gl::Uniform1f(l, pass.shadowStrength);
    if (GLint l = p.Uniform("u_ShadowNormalOffset"); l >= 0)
        gl::Uniform1f(l, pass.shadowNormalOffset);
    if (GLint l = p.Uniform("u_ShadowTexel"); l >= 0) {
        float t = shadowTexSize > 0 ? 1.f / float(shadowTexSize) : 0.f;
        gl::Uniform2f(l, t, t);
    }
    if (GLint l = p.Uniform("u_Time"); l >= 0) gl::Uniform1f(l, float(Time::time));
}

void GlRenderer::SetMaterialUniforms(const ShaderProgram& p, const Material* m,
                                     const std::shared_ptr<Texture>& mainTexOverride) {
    for (const ShaderUniform& u : p.materialUniforms) {
        switch (u.type) {
            case GL_FLOAT_VEC4:
            case GL_FLOAT_VEC3: {
                Vec4 v = u.defaultValue;
                if (m && m->HasColor(u.name)) {
                    Color c = m->GetColor(u.name);
                    v = Vec4(c.r, c.g, c.b, c.a);
                }
                if (u.type == GL_FLOAT_VEC4)
                    gl::Uniform4f(u.location, v.x, v.y, v.z, v.w);
                else
                    gl::Uniform3f(u.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT:
                gl::Uniform1f(u.location,
                              m && m->HasFloat(u.name) ? m->GetFloat(u.name) : u.defaultValue.x);
                break;
            case GL_SAMPLER_2D: {
                std::shared_ptr<Texture> tex;
                if (mainTexOverride && u.name == Material::MAIN_TEXTURE)
                    tex = mainTexOverride;
                else if (m)
                    tex = m->GetTexture(u.name);
                GLuint id = gpu.Texture(tex);
                gl::ActiveTexture(GLenum(GL_TEXTURE0 + u.unit));
                gl::BindTexture(GL_TEXTURE_2D, id ? id : gpu.Default(u.defaultTexture));
                break;
            }
            default:
                break;
        }
    }
    gl::ActiveTexture(GL_TEXTURE0);
}

unsigned GlRenderer::FogVariant() const {
    switch (int(fog.x)) {
        case 1:
            return VARIANT_FOG_LINEAR;
        case 2:
            return VARIANT_FOG_EXP;
        case 3:
            return VARIANT_FOG_EXP2;
        default:
            return VARIANT_NONE;
    }
}

unsigned GlRenderer::VariantFor(bool receivesShadows, int lightCount, bool shadowsOn) const {
    unsigned v = VARIANT_NONE;
    if (shadowsOn && receivesShadows) {
        v |= VARIANT_SHADOWS;
        if (sun->shadows == LightShadows::Hard) v |= VARIANT_HARD_SHADOWS;
    }
    if (lightCount > 0)
        v |= VARIANT_LOCAL_LIGHTS | (unsigned(std::min(lightCount, int(MAX_LOCAL_LIGHTS)) - 1)
                                     << VARIANT_LIGHT_COUNT_SHIFT);
    return v | FogVariant();
}

int GlRenderer::PickLights(const Vec3& bmin, const Vec3& bmax, int layer,
                           std::array<int, MAX_LOCAL_LIGHTS>& out) const {
    std::array<float, MAX_LOCAL_LIGHTS> scores{};
    int n = 0;
    Vec3 center = (bmin + bmax) * 0.5f;
    for (int i = 0; i < int(localLights.size()); ++i) {
        const LocalLight& l = localLights[size_t(i)];
        if (!(l.cullingMask & (1u << (layer & 31)))) continue;
        Vec3 d = glm::clamp(l.position, bmin, bmax) - l.position;
        if (glm::dot(d, d) > l.range * l.range) continue;
        Vec3 dc = center - l.position;
        float score = Luminance(l.color) / (1.f + glm::dot(dc, dc));
        if (n < MAX_LOCAL_LIGHTS) {
            out[size_t(n)] = i;
            scores[size_t(n++)] = score;
        } else {
            auto weakest = std::min_element(scores.begin(), scores.end());
            if (*weakest < score) {
                out[size_t(weakest - scores.begin())] = i;
                *weakest = score;
            }
        }
    }
    return n;
}

void GlRenderer::SetLocalLights(const ShaderProgram& p, int n,
                                const std::array<int, MAX_LOCAL_LIGHTS>& picks) {
    // The program's variant fixes how many lights it reads.
    if (n == 0 || p.Uniform("u_LightPos") < 0) return;
    std::array<Vec4, MAX_LOCAL_LIGHTS> pos{}, dir{}, col{};
    for (int i = 0; i < n; ++i) {
        const LocalLight& l = localLights[size_t(picks[size_t(i)])];
        pos[size_t(i)] = Vec4(l.position, 1.f / (l.range * l.range));
        dir[size_t(i)] = Vec4(l.direction, l.cosOuter);
        col[size_t(i)] = Vec4(l.color.r, l.color.g, l.color.b, l.invCosSpan);
    }
    gl::Uniform4fv(p.Uniform("u_LightPos"), n, glm::value_ptr(pos[0]));
    gl::Uniform4fv(p.Uniform("u_LightDir"), n, glm::value_ptr(dir[0]));
    gl::Uniform4fv(p.Uniform("u_LightColor"), n, glm::value_ptr(col[0]));
}

void GlRenderer::DrawItem(const Draw& d, const PassState& pass) {
    const ShaderProgram& p = *d.program;
    if (!p.id) return;
    gl::UseProgram(p.id);
    if (p.passStamp != pass.stamp) SetFrameUniforms(p, pass);
    bool blendedQueue = d.queue >= 2500;
    ApplyState(blendedQueue && p.blend == BlendMode::Opaque ? BlendMode::Alpha : p.blend,
               p.depthWrite && !blendedQueue, p.cull);
    if (d.item) {
        const Item& it = *d.item;
        gl::UniformMatrix4fv(p.Uniform("u_Model"), 1, GL_FALSE, glm::value_ptr(it.model));
        gl::UniformMatrix3fv(p.Uniform("u_NormalMat"), 1, GL_FALSE,
                             glm::value_ptr(it.normalMatrix));
        SetLocalLights(p, it.lightCount, it.lights);
        SetMaterialUniforms(p, d.material, nullptr);
        gl::BindVertexArray(it.mesh->vao);
        auto [first, count] = it.mesh->submeshes[size_t(d.submesh)];
        gl::DrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                         (void*)(uintptr_t(first) * 4));
    } else if (d.sprite) {
        const SpriteItem& s = *d.sprite;
        const SpriteRenderer& r = *s.renderer;
        const Sprite& sp = *r.sprite;
        float w = sp.rect.width / sp.pixelsPerUnit, h = sp.rect.height / sp.pixelsPerUnit;
        float x0 = -sp.pivot.x * w, x1 = x0 + w, y0 = -sp.pivot.y * h, y1 = y0 + h;
        Rect uv = sp.uvRect();
        float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
        if (r.flipX) std::swap(u0, u1);
        if (r.flipY) std::swap(v0, v1);
        Color32 c(r.color);
        SpriteVertex q[4] = {{{x0, y0, 0}, {0, 0, -1}, {u0, v0}, {c.r, c.g, c.b, c.a}},
                             {{x0, y1, 0}, {0, 0, -1}, {u0, v1}, {c.r, c.g, c.b, c.a}},
                             {{x1, y1, 0}, {0, 0, -1}, {u1, v1}, {c.r, c.g, c.b, c.a}},
                             {{x1, y0, 0}, {0, 0, -1}, {u1, v0}, {c.r, c.g, c.b, c.a}}};
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(s.model)));
        gl::UniformMatrix4fv(p.Uniform("u_Model"), 1, GL_FALSE, glm::value_ptr(s.model));
        gl::UniformMatrix3fv(p.Uniform("u_NormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
        SetLocalLights(p, s.lightCount, s.lights);
        SetMaterialUniforms(p, d.material, sp.texture);
        gl::BindVertexArray(spriteVao);
        gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(q), q);
        gl::DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    ++frameStats.drawCalls;
}

void GlRenderer::DrawSky(const PassState& pass, const RenderSettings& env) {
    const ShaderProgram* p = library.Find("Vorn/Sky");
    if (!p) return;
    gl::UseProgram(p->id);
    Mat4 rotView = Mat4(glm::mat3(pass.view));
    Mat4 inv = glm::inverse(pass.proj * rotView);
    gl::UniformMatrix4fv(p->Uniform("u_InvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    if (GLint l = p->Uniform("u_SunDir"); l >= 0) gl::Uniform3f(l, sunDir.x, sunDir.y, sunDir.z);
    if (GLint l = p->Uniform("u_SunColor"); l >= 0)
        gl::Uniform3f(l, sunColor.x, sunColor.y, sunColor.z);
    SetMaterialUniforms(*p, env.skybox ? env.skybox.get() : skyMaterial.get(), nullptr);
    ApplyState(BlendMode::Opaque, false, CullMode::Off);
    gl::BindVertexArray(skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++frameStats.drawCalls;
}

void GlRenderer::DrawProjectors(const std::vector<Draw>& opaque, const PassState& pass) {
    std::vector<Projector*> projectors = Projector::AllProjectors();
    if (projectors.empty()) return;
    const ShaderProgram* p = library.Find("Vorn/Projector", FogVariant());
    if (!p) return;
    gl::UseProgram(p->id);
    if (p->passStamp != pass.stamp) SetFrameUniforms(*p, pass);
    ApplyState(BlendMode::Alpha, false, CullMode::Back);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1.f, -2.f);
    for (Projector* proj : projectors) {
        if (!proj->material) continue;
        Mat4 vp = proj->ViewProjection();
        const Planes planes = FrustumPlanes(vp);
        Vec3 dir = glm::normalize(proj->node()->forward());
        gl::UniformMatrix4fv(p->Uniform("u_ProjectorVP"), 1, GL_FALSE, glm::value_ptr(vp));
        gl::Uniform3f(p->Uniform("u_ProjectorDir"), dir.x, dir.y, dir.z);
        SetMaterialUniforms(*p, proj->material.get(), nullptr);
        for (const Draw& d : opaque) {
            if (!d.item || (proj->ignoreLayers & (1u << (d.item->layer & 31)))) continue;
            if (!BoxInside(planes, d.item->boundsMin, d.item->boundsMax)) continue;
            gl::UniformMatrix4fv(p->Uniform("u_Model"), 1, GL_FALSE, glm::value_ptr(d.item->model));
            gl::UniformMatrix3fv(p->Uniform("u_NormalMat"), 1, GL_FALSE,
                                 glm::value_ptr(d.item->normalMatrix));
            gl::BindVertexArray(d.item->mesh->vao);
            auto [first, count] = d.item->mesh->submeshes[size_t(d.submesh)];
            gl::DrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                             (void*)(uintptr_t(first) * 4));
            ++frameStats.drawCalls;
        }
    }
    gl::PolygonOffset(0.f, 0.f);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace vorn
