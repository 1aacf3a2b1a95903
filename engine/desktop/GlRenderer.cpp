#include "engine/desktop/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorCorrection.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteRenderer.h"

namespace vorn {
namespace {

// Init describes this layout to GL through offsetof: eight floats take 32 bytes and the four
// colour bytes bring a vertex to 36. A changed field needs its attribute pointer in Init changed
// as well.
struct SpriteVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// Calls one CameraCallbacks method on the running components of the camera's node that implement
// it. Taking a pointer to member lets the same walk serve OnPreCull, OnPreRender and OnPostRender.
// A camera without a node has no components to ask.
void ForEachCallback(Camera& cam, void (CameraCallbacks::*call)(Camera&)) {
    if (!cam.node()) return;
    for (auto& c : cam.node()->Components())
        if (auto* cb = dynamic_cast<CameraCallbacks*>(c.get()); cb && c->IsRunning())
            (cb->*call)(cam);
}

// Any answer other than Outside counts, so a box that only partly overlaps the planes is kept.
bool Inside(const SpatialGrid::Planes& planes, const Vec3& bmin, const Vec3& bmax) {
    return SpatialGrid::Overlaps(planes, bmin, bmax) != SpatialGrid::Outside;
}

}  // namespace

GlRenderer::~GlRenderer() {
    Release();
}

// Needs a current context and loaded entry points. Shaders come first: if they fail to build, this
// returns before making any vertex array or buffer of its own.
bool GlRenderer::Init() {
    if (!library.Build()) return false;
    gpu.Init();
    // Stays without attributes or buffers. The sky, colour correction and warm-up draw three
    // vertices with no vertex data, yet the core profile still demands a bound vertex array.
    gl::GenVertexArrays(1, &skyVao);

    gl::GenVertexArrays(1, &spriteVao);
    gl::GenBuffers(1, &spriteVbo);
    gl::GenBuffers(1, &spriteIbo);
    gl::BindVertexArray(spriteVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    // Room for the four corners of a single quad. DrawSprite overwrites them for each sprite,
    // hence no data yet and the stream hint.
    gl::BufferData(GL_ARRAY_BUFFER, 4 * sizeof(SpriteVertex), nullptr, GL_STREAM_DRAW);
    // DrawSprite fills the corners in the order bottom left, top left, top right, bottom right, so
    // these are the two halves of the quad.
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    // The bound vertex array records this index buffer, which is why DrawSprite never binds it.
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
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                            (void*)offsetof(SpriteVertex, color));
    gl::BindVertexArray(0);

    spriteMaterial = Material::Create("Vorn/Sprite", "Sprite default");
    skyMaterial = Material::Create("Vorn/Sky", "Sky default");
    return true;
}

// Draws one triangle with the interface shader into a throwaway 4x4 texture and waits for the GPU,
// so that work a driver puts off until a program's first draw happens here and not during a frame.
// Does nothing when the program is not found. It leaves framebuffer 0 bound, whatever was bound
// before.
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
    world.Clear();
    queue.Clear();
    if (!gl::DeleteBuffers) return;
    if (skyVao) gl::DeleteVertexArrays(1, &skyVao);
    if (spriteVao) gl::DeleteVertexArrays(1, &spriteVao);
    if (spriteVbo) gl::DeleteBuffers(1, &spriteVbo);
    if (spriteIbo) gl::DeleteBuffers(1, &spriteIbo);
    if (scaledFbo) gl::DeleteFramebuffers(1, &scaledFbo);
    if (scaledColor) gl::DeleteTextures(1, &scaledColor);
    if (scaledDepth) gl::DeleteRenderbuffers(1, &scaledDepth);
    if (effectCopy) gl::DeleteTextures(1, &effectCopy);
    effectCopy = 0;
    for (auto& [c, k] : keptViews) ReleaseKeptView(k);
    keptViews.clear();
    effectW = effectH = 0;
    skyVao = spriteVao = spriteVbo = spriteIbo = 0;
    scaledFbo = scaledColor = scaledDepth = 0;
    shadows.Release();
    environment.Release();
    instanceBuffer.Release();
    gpu.Release();
    library.Release();
}

void GlRenderer::ApplyQuality(const QualityTier& tier) {
    shadowMapSize = tier.shadowMapSize;
    shadowDistance = tier.shadowDistance;
    softShadows = tier.softShadows;
    pixelLightingDistance = tier.pixelLightingDistance;
    pixelLights = tier.pixelLights;
    vertexLitInDaylight = tier.vertexLitInDaylight;
    drawDistanceScale = tier.drawDistanceScale;
}

void GlRenderer::RenderFrame(GLuint screenFbo, int width, int height) {
    ++frameCounter;
    frameStats = {};
    library.Refresh();
    world.Sync(frameCounter);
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
    auto drawToScreen = [&](Camera* c, GLuint fbo, int w, int h, float s) {
        const bool kept = (c->drawInterval > 1 || c->drawResolution < 0.999f) &&
                          (c->clearFlags == CameraClearFlags::Skybox ||
                           c->clearFlags == CameraClearFlags::SolidColor);
        if (kept)
            RenderKeptView(*c, fbo, w, h, s);
        else
            RenderCamera(*c, fbo, w, h, s);
    };
    scaledLast = !toScreen.empty() && scale < 0.999f && EnsureScaledTarget(sw, sh);
    if (scaledLast) {
        // Cameras draw into the smaller picture as they would into the screen (clearing,
        // layering by depth), and the result is stretched over the screen once.
        gl::BindFramebuffer(GL_FRAMEBUFFER, scaledFbo);
        gl::Viewport(0, 0, sw, sh);
        gl::ClearColor(BACKDROP[0], BACKDROP[1], BACKDROP[2], 1.f);
        gl::DepthMask(GL_TRUE);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (Camera* c : toScreen) drawToScreen(c, scaledFbo, sw, sh, float(sw) / float(width));
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, screenFbo);
        gl::BlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl::BindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    } else {
        for (Camera* c : toScreen) drawToScreen(c, screenFbo, width, height, 1.f);
    }
    // Kept pictures of views that stopped drawing are let go after a while.
    if (frameCounter % 600 == 0)
        for (auto it = keptViews.begin(); it != keptViews.end();) {
            if (frameCounter - it->second.usedFrame < 600) {
                ++it;
                continue;
            }
            ReleaseKeptView(it->second);
            it = keptViews.erase(it);
        }
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    if (frameCounter % 300 == 0) gpu.Collect();
    frameStats.uploadedBytes = gpu.TakeUploadedBytes();
}

bool GlRenderer::ShowScaledPicture(GLuint fbo, int width, int height) {
    if (!scaledLast || !scaledFbo) return false;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    gl::BlitFramebuffer(0, 0, scaledW, scaledH, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                        GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    return true;
}

// Makes the colour texture, depth buffer and framebuffer of the reduced picture, or keeps them
// while the size is unchanged. A new window size or scale that alters the rounded size rebuilds
// all three. The framebuffer bound on entry is bound again before returning.
bool GlRenderer::EnsureScaledTarget(int width, int height) {
    if (scaledFbo && scaledW == width && scaledH == height) return true;
    if (scaledFbo) gl::DeleteFramebuffers(1, &scaledFbo);
    if (scaledColor) gl::DeleteTextures(1, &scaledColor);
    if (scaledDepth) gl::DeleteRenderbuffers(1, &scaledDepth);
    GLint previous = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // Unit 15 is borrowed for the set-up so that textures bound on the lower units stay in place.
    gl::ActiveTexture(GL_TEXTURE15);
    gl::GenTextures(1, &scaledColor);
    gl::BindTexture(GL_TEXTURE_2D, scaledColor);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would count
    // as incomplete when sampled.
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
        // Full scale makes RenderFrame skip the smaller picture from the next frame on, so the
        // error is not logged every frame unless the scale is lowered again.
        renderScale = 1.f;
    }
    return ok;
}

// Caches what drawing needs to know about one material slot. The entry is refilled when the
// material, its version or the library's generation differs, so a material edit that leaves the
// version alone goes unnoticed here; an empty slot is refilled on each call. The slot must be a
// valid index into the renderer's materials. The reference points into item.slots, and asking for
// a higher slot may resize that and leave it dangling.
const SlotCache& GlRenderer::Slot(RenderItem& item, int slot) {
    if (item.slots.size() < size_t(slot + 1)) item.slots.resize(size_t(slot + 1));
    SlotCache& c = item.slots[size_t(slot)];
    const Material* m = item.renderer->sharedMaterials()[size_t(slot)].get();
    if (c.material != m || !m || c.materialVersion != m->version() ||
        c.shaderGeneration != library.generation()) {
        c.material = m;
        c.materialVersion = m ? m->version() : 0;
        c.shaderGeneration = library.generation();
        c.shader = m ? &library.Entry(m->shader) : nullptr;
        c.textureBits = m ? ShaderLibrary::UnsetTextureBits(*c.shader, *m) : 0;
        c.queue =
            m ? (m->renderQueue >= 0 ? m->renderQueue : ShaderRegistry::QueueOf(m->shader)) : 2000;
    }
    return c;
}

// Handed to the shadow pass as its test for casters: one material with a queue below 2500 is
// enough, so an item with blended materials alone casts nothing. The mesh pointer is refreshed
// here as well, because CollectDraws does so only for items that pass this camera's culling.
bool GlRenderer::CastsSolidShadow(RenderItem& item) {
    item.mesh = gpu.Mesh(item.renderer->mesh);
    if (!item.mesh) return false;
    const int n = item.renderer->materialCount();
    for (int i = 0; i < n; ++i)
        if (Slot(item, i).material && Slot(item, i).queue < 2500) return true;
    return false;
}

void GlRenderer::CollectDraws(Camera& cam, const PassState& pass, bool shadowsOn) {
    queue.Clear();
    const SpatialGrid::Planes planes = SpatialGrid::FrustumPlanes(pass.viewProj);
    // The view's box in the world bounds the grid columns visited.
    Vec3 areaMin(1e30f), areaMax(-1e30f);
    const Mat4 toWorld = glm::inverse(pass.viewProj);
    for (int i = 0; i < 8; ++i) {
        Vec4 c =
            toWorld * Vec4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
        Vec3 w = Vec3(c) / c.w;
        areaMin = glm::min(areaMin, w);
        areaMax = glm::max(areaMax, w);
    }
    auto culledByDistance = [&](const Vec3& center, int layer) {
        if (layer < 0 || layer >= Camera::LAYER_COUNT ||
            cam.layerCullDistances[size_t(layer)] <= 0.f)
            return false;
        Vec3 d = center - pass.cameraPos;
        float dist = cam.layerCullSpherical ? glm::length(d) : glm::dot(d, pass.cameraForward);
        return dist > cam.CullDistance(layer) * drawDistanceScale;
    };

    // Where the view's lamp light matters most: the ground a few metres ahead of the eye.
    const Vec3 lookAt = pass.cameraPos + pass.cameraForward * LAMP_FOCUS_AHEAD;
    int visible = 0;
    world.Query(planes, areaMin, areaMax, [&](RenderItem& it) {
        if (!(cam.cullingMask & (1u << (it.layer & 31)))) return;
        const Vec3 center = it.center();
        if (culledByDistance(center, it.layer)) return;
        // The GPU copy may have been remade since the record was filed.
        it.mesh = gpu.Mesh(it.renderer->mesh);
        if (!it.mesh) return;
        ++visible;
        world.PickLightsFor(it, std::clamp(pixelLights, 0, int(MAX_LOCAL_LIGHTS)), &lookAt);
        const auto& mats = it.renderer->sharedMaterials();
        const int subCount = int(it.mesh->submeshes.size());
        const float distance = glm::dot(center - pass.cameraPos, pass.cameraForward);
        // Opaque draws go front to back by their far side: a big surface the camera stands over
        // (the ground, a street chunk) then comes after what stands on it instead of first, and
        // the pixels they share are shaded once, not twice.
        const float farSide = distance + 0.5f * glm::length(it.boundsMax - it.boundsMin);
        // Surfaces whose nearest point is far enough are lit at their vertices, where the
        // shader allows it; near ones per pixel, with the strongest lamps only.
        const Vec3 nearest = glm::clamp(pass.cameraPos, it.boundsMin, it.boundsMax);
        const bool far = (vertexLitInDaylight && it.lightCount == 0) ||
                         glm::dot(nearest - pass.cameraPos, nearest - pass.cameraPos) >
                             pixelLightingDistance * pixelLightingDistance;
        for (int slot = 0; slot < int(mats.size()); ++slot) {
            const SlotCache& sc = Slot(it, slot);
            if (!sc.material) continue;
            const bool vertexLit =
                far && sc.shader->definition && sc.shader->definition->vertexLighting;
            const int lightCount = vertexLit ? it.lightCount : it.pixelLightCount;
            const unsigned base = VariantFor(it.renderer->receiveShadows, lightCount, shadowsOn) |
                                  (vertexLit ? unsigned(VARIANT_VERTEX_LIT) : 0u);
            Draw d;
            d.item = &it;
            // Materials beyond the submeshes draw the last submesh again (overlay passes).
            d.submesh = std::min(slot, subCount - 1);
            d.material = mats[size_t(slot)].get();
            d.program = &library.Get(*sc.shader, base | sc.textureBits);
            d.queue = d.material->renderQueue >= 0 ? d.material->renderQueue : d.program->queue;
            d.distance = d.queue < 2500 ? farSide : distance;
            d.lightCount = lightCount;
            d.lights = vertexLit ? &it.lights : &it.pixelLights;
            queue.Add(d);
        }
    });
    frameStats.culled += int(world.itemCount()) - visible;
    for (const LocalLight& l : world.localLights)
        if (Inside(planes, l.position - Vec3(l.range), l.position + Vec3(l.range)))
            ++frameStats.lightsInView;
    frameStats.gridColumns += world.lastColumnsVisited();

    for (const SpriteItem& s : world.spriteItems()) {
        if (!(cam.cullingMask & (1u << (s.layer & 31)))) continue;
        if (!Inside(planes, s.boundsMin, s.boundsMax) || culledByDistance(s.center, s.layer))
            continue;
        Draw d;
        d.sprite = &s;
        d.material = s.renderer->material ? s.renderer->material.get() : spriteMaterial.get();
        d.program = &library.Get(d.material->shader, VariantFor(false, s.lightCount, shadowsOn));
        d.queue = d.material->renderQueue >= 0 ? d.material->renderQueue
                                               : std::max(d.program->queue, 2500);
        d.distance = glm::dot(s.center - pass.cameraPos, pass.cameraForward);
        d.lightCount = s.lightCount;
        d.lights = &s.lights;
        queue.Add(d);
    }
    queue.Finish([&](const ShaderProgram& p) -> const ShaderProgram* {
        if (!instancing || !p.instancing || !p.id) return nullptr;
        const ShaderProgram& inst =
            library.Get(library.Entry(p.name), p.variant | VARIANT_INSTANCED);
        return inst.id && (inst.variant & VARIANT_INSTANCED) ? &inst : nullptr;
    });
}

RectInt GlRenderer::ScreenViewport(const Camera& cam, int targetWidth, int targetHeight,
                                   float scale) const {
    RectInt vp = cam.pixelRect();
    if (scale < 1.f) {
        vp.x = int(std::lround(vp.x * scale));
        vp.y = int(std::lround(vp.y * scale));
        vp.width = int(std::lround(vp.width * scale));
        vp.height = int(std::lround(vp.height * scale));
    }
    vp.width = std::min(vp.width, targetWidth - vp.x);
    vp.height = std::min(vp.height, targetHeight - vp.y);
    return vp;
}

void GlRenderer::ReleaseKeptView(KeptView& k) {
    if (!gl::DeleteFramebuffers) return;
    if (k.fbo) gl::DeleteFramebuffers(1, &k.fbo);
    if (k.color) gl::DeleteTextures(1, &k.color);
    if (k.depth) gl::DeleteRenderbuffers(1, &k.depth);
    k = KeptView{};
}

void GlRenderer::RenderKeptView(Camera& cam, GLuint fbo, int targetWidth, int targetHeight,
                                float scale) {
    const RectInt vp = ScreenViewport(cam, targetWidth, targetHeight, scale);
    if (vp.width <= 0 || vp.height <= 0) return;
    const float res = std::clamp(cam.drawResolution, 0.1f, 1.f);
    const int w = std::max(1, int(std::lround(vp.width * res))),
              h = std::max(1, int(std::lround(vp.height * res)));
    KeptView& k = keptViews[&cam];
    k.usedFrame = frameCounter;
    if (!k.fbo || k.width != w || k.height != h) {
        ReleaseKeptView(k);
        gl::ActiveTexture(GL_TEXTURE15);
        gl::GenTextures(1, &k.color);
        gl::BindTexture(GL_TEXTURE_2D, k.color);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::GenRenderbuffers(1, &k.depth);
        gl::BindRenderbuffer(GL_RENDERBUFFER, k.depth);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl::GenFramebuffers(1, &k.fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, k.fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, k.color, 0);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, k.depth);
        const bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (!ok) {
            Log::Error("A {}x{} picture for a camera cannot be drawn into; it draws every frame", w,
                       h);
            ReleaseKeptView(k);
            cam.drawInterval = 1;
            cam.drawResolution = 1.f;
            RenderCamera(cam, fbo, targetWidth, targetHeight, scale);
            return;
        }
        k.width = w;
        k.height = h;
    }
    const uint64_t interval = uint64_t(std::max(cam.drawInterval, 1));
    if (!k.valid || frameCounter - k.drawnFrame >= interval) {
        const RectInt whole{0, 0, w, h};
        RenderCamera(cam, k.fbo, w, h, 1.f, &whole);
        k.valid = true;
        k.drawnFrame = frameCounter;
    }
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, k.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    gl::BlitFramebuffer(0, 0, w, h, vp.x, vp.y, vp.x + vp.width, vp.y + vp.height,
                        GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void GlRenderer::RenderCamera(Camera& cam, GLuint fbo, int targetWidth, int targetHeight,
                              float scale, const RectInt* viewport) {
    ForEachCallback(cam, &CameraCallbacks::OnPreCull);
    ++frameStats.cameras;
    const RectInt vp = viewport ? *viewport : ScreenViewport(cam, targetWidth, targetHeight, scale);
    if (vp.width <= 0 || vp.height <= 0) return;

    PassState pass;
    pass.view = cam.worldToCameraMatrix();
    pass.proj = cam.projectionMatrix();
    pass.viewProj = pass.proj * pass.view;
    pass.cameraPos = cam.node()->position();
    pass.cameraForward = glm::normalize(cam.node()->forward());
    pass.stamp = ++passCounter;
    pass.reflectionTint = environment.Bind(RenderSettings::Current(), world.ambientSky);

    Light* sun = world.sun;
    bool shadowsOn = shadowsEnabled && cam.drawShadows && sun &&
                     sun->shadows != LightShadows::None && sun->intensity > 0.f;
    CollectDraws(cam, pass, shadowsOn);

    state.Invalidate();
    if (shadowsOn) {
        shadows.mapSize = shadowMapSize;
        shadows.distance = shadowDistance;
        shadows.instancing = instancing;
        shadows.softEdges = softShadows;
        if (!shadows.Render(cam, pass, world, library, state, instanceBuffer, frameStats,
                            [&](RenderItem& it) { return CastsSolidShadow(it); })) {
            // The map could not be made: draw this camera's shadowed programs as unshadowed
            // ones, and give up on shadows.
            shadowsEnabled = false;
            auto unshadowed = [&](const ShaderProgram*& p) {
                p = &library.Get(p->name, p->variant & ~unsigned(VARIANT_SHADOWS));
            };
            for (DrawBatch& b : queue.opaque) {
                unshadowed(b.draw.program);
                if (b.instancedProgram) unshadowed(b.instancedProgram);
            }
            for (Draw& d : queue.blended) unshadowed(d.program);
        }
    }

    ForEachCallback(cam, &CameraCallbacks::OnPreRender);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::Viewport(vp.x, vp.y, vp.width, vp.height);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(vp.x, vp.y, vp.width, vp.height);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    state.NoteDepthWrite(true);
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
    gl::FrontFace(Camera::invertCulling ? GL_CCW : GL_CW);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, pass.shadowMode ? shadows.texture() : gpu.DepthDummy());

    // Opaque, then the sky where nothing was drawn, then what blends over both.
    instanceBuffer.Upload(queue.instances);
    for (const DrawBatch& b : queue.opaque) Submit(b, pass);
    if (cam.clearFlags == CameraClearFlags::Skybox) DrawSky(pass, env);
    for (const Draw& d : queue.blended) {
        if (d.sprite) {
            DrawSprite(d, pass);
        } else {
            DrawBatch one;
            one.draw = d;
            Submit(one, pass);
        }
    }
    DrawProjectors(pass);
    ApplyColorCorrection(cam, vp);

    gl::PolygonOffset(0.f, 0.f);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::FrontFace(GL_CCW);
    state.Invalidate();
    ForEachCallback(cam, &CameraCallbacks::OnPostRender);
}

// The mode travels as a float in fog.x, and a value that does not truncate to 1, 2 or 3 means no
// fog.
unsigned GlRenderer::FogVariant() const {
    switch (int(world.fog.x)) {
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

// Packs the per-draw choices into variant bits. The light count is stored less one, since the
// local lights bit already says there is at least one: three lights store 2. Counts above
// MAX_LOCAL_LIGHTS are held to it.
unsigned GlRenderer::VariantFor(bool receivesShadows, int lightCount, bool shadowsOn) const {
    unsigned v = VARIANT_NONE;
    if (shadowsOn && receivesShadows) v |= VARIANT_SHADOWS;
    if (lightCount > 0)
        v |= VARIANT_LOCAL_LIGHTS | (unsigned(std::min(lightCount, int(MAX_LOCAL_LIGHTS)) - 1)
                                     << VARIANT_LIGHT_COUNT_SHIFT);
    return v | FogVariant();
}

// Draws one batch, instanced when it has several instances and a program for them, otherwise as
// the single draw it holds. The instance buffer must have been uploaded for this camera, as
// firstInstance points into it. A draw without an item is skipped, so sprites have to go through
// DrawSprite.
void GlRenderer::Submit(const DrawBatch& b, const PassState& pass) {
    const Draw& d = b.draw;
    const bool instanced = b.instanceCount > 1 && b.instancedProgram;
    const ShaderProgram& p = instanced ? *b.instancedProgram : *d.program;
    if (!p.id || !d.item) return;
    state.Use(p, pass);
    const bool blendedQueue = d.queue >= 2500;
    // From queue 2500 up an opaque shader is made to blend, and depth is not written whatever the
    // shader says; otherwise a see-through surface could hide others drawn after it.
    state.Apply(blendedQueue && p.blend == BlendMode::Opaque ? BlendMode::Alpha : p.blend,
                p.depthWrite && !blendedQueue, p.cull);
    const RenderItem& it = *d.item;
    state.SetLocalLights(p, d.lightCount, *d.lights);
    state.SetMaterialUniforms(p, d.material);
    auto [first, count] = it.mesh->submeshes[size_t(d.submesh)];
    // Indices are 32 bits wide, so a submesh that starts at index 36 begins at byte 144.
    const void* offset = (void*)(uintptr_t(first) * 4);
    if (instanced) {
        instanceBuffer.Bind(it.mesh->vao, b.firstInstance);
        gl::DrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, offset,
                                  GLsizei(b.instanceCount));
        frameStats.instanced += int(b.instanceCount);
    } else {
        // The inverse transpose keeps normals at right angles to their surface under uneven scale:
        // stretching x by 2 multiplies a normal's x by 0.5.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
        gl::UniformMatrix4fv(p.modelLoc, 1, GL_FALSE, glm::value_ptr(it.model));
        gl::UniformMatrix3fv(p.normalLoc, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        gl::BindVertexArray(it.mesh->vao);
        gl::DrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, offset);
    }
    ++frameStats.drawCalls;
}

// Builds the quad anew for each sprite in the one shared buffer. GL runs commands in order, so an
// earlier draw still sees the corners it was issued with.
void GlRenderer::DrawSprite(const Draw& d, const PassState& pass) {
    const ShaderProgram& p = *d.program;
    if (!p.id) return;
    state.Use(p, pass);
    const bool blendedQueue = d.queue >= 2500;
    state.Apply(blendedQueue && p.blend == BlendMode::Opaque ? BlendMode::Alpha : p.blend,
                p.depthWrite && !blendedQueue, p.cull);
    const SpriteItem& s = *d.sprite;
    const SpriteRenderer& r = *s.renderer;
    const Sprite& sp = *r.sprite;
    // A 64x32 pixel rectangle at 32 pixels per unit is 2 by 1 units; with the pivot at (0.5, 0) it
    // spans x from -1 to 1 and y from 0 to 1.
    float w = sp.rect.width / sp.pixelsPerUnit, h = sp.rect.height / sp.pixelsPerUnit;
    float x0 = -sp.pivot.x * w, x1 = x0 + w, y0 = -sp.pivot.y * h, y1 = y0 + h;
    Rect uv = sp.uvRect();
    float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    // Flipping swaps texture coordinates and leaves the corners alone, so the outline and the
    // winding used for culling do not change.
    if (r.flipX) std::swap(u0, u1);
    if (r.flipY) std::swap(v0, v1);
    Color32 c(r.color);
    SpriteVertex q[4] = {{{x0, y0, 0}, {0, 0, -1}, {u0, v0}, {c.r, c.g, c.b, c.a}},
                         {{x0, y1, 0}, {0, 0, -1}, {u0, v1}, {c.r, c.g, c.b, c.a}},
                         {{x1, y1, 0}, {0, 0, -1}, {u1, v1}, {c.r, c.g, c.b, c.a}},
                         {{x1, y0, 0}, {0, 0, -1}, {u1, v0}, {c.r, c.g, c.b, c.a}}};
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(s.model)));
    gl::UniformMatrix4fv(p.modelLoc, 1, GL_FALSE, glm::value_ptr(s.model));
    gl::UniformMatrix3fv(p.normalLoc, 1, GL_FALSE, glm::value_ptr(nm));
    state.SetLocalLights(p, s.lightCount, s.lights);
    // The sprite's texture is passed beside the material, so sprites with different pictures can
    // share one material.
    state.SetMaterialUniforms(p, d.material, sp.texture);
    gl::BindVertexArray(spriteVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(q), q);
    gl::DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    ++frameStats.drawCalls;
}

// Runs after the opaque draws with the depth test still on and depth writes off, and does nothing
// when the sky program is not found.
void GlRenderer::DrawSky(const PassState& pass, const RenderSettings& env) {
    const ShaderProgram* p = library.Find("Vorn/Sky");
    if (!p) return;
    gl::UseProgram(p->id);
    // Keeping only the 3x3 part drops the camera's translation, so the sky depends on the view
    // direction and does not shift as the camera moves.
    Mat4 rotView = Mat4(glm::mat3(pass.view));
    Mat4 inv = glm::inverse(pass.proj * rotView);
    gl::UniformMatrix4fv(p->Uniform("u_InvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    const Vec3& sunDir = world.sunDir;
    const Vec3& sunColor = world.sunColor;
    // A location below zero means the linked program has no such uniform.
    if (GLint l = p->Uniform("u_SunDir"); l >= 0) gl::Uniform3f(l, sunDir.x, sunDir.y, sunDir.z);
    if (GLint l = p->Uniform("u_SunColor"); l >= 0)
        gl::Uniform3f(l, sunColor.x, sunColor.y, sunColor.z);
    // Only the values of the scene's skybox material are used; the program remains Vorn/Sky
    // whatever shader that material names.
    state.SetMaterialUniforms(*p, env.skybox ? env.skybox.get() : skyMaterial.get());
    state.Apply(BlendMode::Opaque, false, CullMode::Off);
    gl::BindVertexArray(skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++frameStats.drawCalls;
}

// Drawing into a framebuffer while sampling its own texture is undefined, so the viewport is
// copied to a second texture and drawn back over itself through the shader. Does nothing without
// an active correction or its program.
void GlRenderer::ApplyColorCorrection(const Camera& cam, const RectInt& vp) {
    const ColorCorrection* cc = ColorCorrection::Active(cam);
    if (!cc) return;
    const ShaderProgram* p = library.Find("Vorn/ColorCorrection");
    if (!p) return;
    // Unit 14 keeps clear of the shadow map on 0 and the environment map on 13.
    gl::ActiveTexture(GL_TEXTURE14);
    if (!effectCopy) gl::GenTextures(1, &effectCopy);
    gl::BindTexture(GL_TEXTURE_2D, effectCopy);
    // Storage is remade only when the size changes, so cameras with different viewport sizes that
    // both use the effect reallocate it in turn.
    if (effectW != vp.width || effectH != vp.height) {
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, vp.width, vp.height, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        effectW = vp.width;
        effectH = vp.height;
    }
    // Reads from the framebuffer RenderCamera bound for both reading and drawing, starting at the
    // viewport's corner so the copy begins at texel 0, 0.
    gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, vp.x, vp.y, vp.width, vp.height);
    gl::UseProgram(p->id);
    if (GLint l = p->Uniform("u_Source"); l >= 0) gl::Uniform1i(l, 14);
    if (GLint l = p->Uniform("u_Saturation"); l >= 0)
        gl::Uniform1f(l, std::clamp(cc->saturation, 0.f, 1.f));
    state.Apply(BlendMode::Opaque, false, CullMode::Off);
    // Depth left by the scene must not reject parts of this triangle.
    gl::Disable(GL_DEPTH_TEST);
    gl::BindVertexArray(skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::Enable(GL_DEPTH_TEST);
    gl::ActiveTexture(GL_TEXTURE0);
    ++frameStats.drawCalls;
}

// Draws the receivers again with the projector program, blended over the picture. They come from
// opaqueDraws rather than the batches, because each object is tested on its own against the
// projector's frustum. What the camera culled is not in that list and costs nothing; otherwise the
// cost grows with projectors times receivers, up to 20 draws for two projectors and ten receivers.
void GlRenderer::DrawProjectors(const PassState& pass) {
    std::vector<Projector*> projectors = Projector::AllProjectors();
    if (projectors.empty()) return;
    const ShaderProgram* p = library.Find("Vorn/Projector", FogVariant());
    if (!p) return;
    state.Use(*p, pass);
    state.Apply(BlendMode::Alpha, false, CullMode::Back);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the repeated surfaces slightly towards the viewer, so they do not
    // flicker against the same surfaces already in the depth buffer.
    gl::PolygonOffset(-1.f, -2.f);
    for (Projector* proj : projectors) {
        if (!proj->material) continue;
        Mat4 vp = proj->ViewProjection();
        const SpatialGrid::Planes planes = SpatialGrid::FrustumPlanes(vp);
        Vec3 dir = glm::normalize(proj->node()->forward());
        gl::UniformMatrix4fv(p->Uniform("u_ProjectorVP"), 1, GL_FALSE, glm::value_ptr(vp));
        gl::Uniform3f(p->Uniform("u_ProjectorDir"), dir.x, dir.y, dir.z);
        state.SetMaterialUniforms(*p, proj->material.get());
        for (const Draw& d : queue.opaqueDraws) {
            // A set bit here excludes the layer, the opposite of the camera's cullingMask.
            if (!d.item || (proj->ignoreLayers & (1u << (d.item->layer & 31)))) continue;
            if (!Inside(planes, d.item->boundsMin, d.item->boundsMax)) continue;
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.item->model)));
            gl::UniformMatrix4fv(p->modelLoc, 1, GL_FALSE, glm::value_ptr(d.item->model));
            gl::UniformMatrix3fv(p->normalLoc, 1, GL_FALSE, glm::value_ptr(normalMatrix));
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
