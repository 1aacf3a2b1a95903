/*
 * Keeps GPU copies of meshes, textures and render textures, looked up by the address of the object
 * in memory. An entry holds only a weak reference to its source plus the version it last uploaded,
 * so a lookup creates, refreshes or replaces the copy as needed. Render textures can travel both
 * ways: painted pixels go up in Target, drawn ones come back in ReadBack. Init has to run before
 * the default textures are used, and Collect frees copies whose source is gone. Uploads add to one
 * byte counter that is emptied when read.
 */
#include "engine/desktop/GpuCache.h"

#include <algorithm>
#include <cstddef>

#include "engine/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace vorn {
namespace {

// Copied to the GPU as raw bytes, with fields at offsets 0, 12, 24 and 32. A change here must be
// matched by the attribute pointers set up in Mesh.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
static_assert(sizeof(Vertex) == 36);

// Uploads bind on a unit of their own, so a texture made or refreshed while a draw's samplers
// are being set up never replaces what another sampler has bound.
constexpr int kScratchUnit = 15;
void UseScratchUnit() {
    gl::ActiveTexture(GL_TEXTURE0 + kScratchUnit);
}

// The next mip level: each texel is the alpha-weighted mean of (up to) four, so transparent
// texels do not bleed their colour into the edges of shapes.
std::vector<Color32> HalfSize(const std::vector<Color32>& src, int w, int h, int& nw, int& nh) {
    // Sizes round down but stay at least 1, so a 5x1 level becomes 2x1 and its last column is not
    // sampled.
    nw = std::max(w / 2, 1);
    nh = std::max(h / 2, 1);
    std::vector<Color32> out(size_t(nw) * size_t(nh));
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            // The clamp matters when a side is 1: both samples then hit the same texel, which
            // counts twice, instead of reading past the end.
            int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
            int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
            const Color32 q[4] = {src[size_t(y0) * w + x0], src[size_t(y0) * w + x1],
                                  src[size_t(y1) * w + x0], src[size_t(y1) * w + x1]};
            unsigned a = 0, r = 0, g = 0, b = 0, pr = 0, pg = 0, pb = 0;
            for (const Color32& c : q) {
                a += c.a;
                r += c.r, g += c.g, b += c.b;
                pr += unsigned(c.r) * c.a, pg += unsigned(c.g) * c.a, pb += unsigned(c.b) * c.a;
            }
            Color32& o = out[size_t(y) * nw + x];
            // One opaque red texel and three clear black ones give a = 255 and pr = 65025, so red
            // stays 255 and alpha becomes (255 + 2) / 4 = 64. A plain mean would darken the red to
            // 64 as well. Adding half the divisor rounds to nearest. With all four clear there is
            // no weight to divide by, so the plain mean is used.
            if (a > 0)
                o = Color32(uint8_t((pr + a / 2) / a), uint8_t((pg + a / 2) / a),
                            uint8_t((pb + a / 2) / a), uint8_t((a + 2) / 4));
            else
                o = Color32(uint8_t((r + 2) / 4), uint8_t((g + 2) / 4), uint8_t((b + 2) / 4), 0);
        }
    return out;
}

// True when the entry under this address belongs to an object that no longer exists. A new object
// can be allocated at a freed address, so a matching key alone proves nothing.
template <typename T>
bool Expired(const std::weak_ptr<T>& w, const void* key) {
    auto sp = w.lock();
    return !sp || sp.get() != key;
}

}  // namespace

GpuCache::~GpuCache() {
    Release();
}

void GpuCache::Init() {
    // Opaque white, opaque black, clear black and mid grey. Default indexes them by enum value, so
    // the order here must match DefaultTexture.
    const uint8_t pixels[4][4] = {
        {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}, {128, 128, 128, 255}};
    gl::GenTextures(4, defaults);
    for (int i = 0; i < 4; ++i) {
        gl::BindTexture(GL_TEXTURE_2D, defaults[i]);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels[i]);
        ApplySampling(defaults[i], FilterMode::Point, TextureWrapMode::Repeat, false);
    }
    // Programs that sample the shadow map need a depth texture bound even when no light casts
    // shadows; this one always compares as lit.
    gl::GenTextures(1, &depthDummy);
    gl::BindTexture(GL_TEXTURE_2D, depthDummy);
    const float one = 1.f;
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                   &one);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // The comparison passes when the reference depth is at most the stored one; against a stored
    // 1.0, a reference of 0.7 passes, as does any other in 0..1.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::BindTexture(GL_TEXTURE_2D, 0);
}

// Does nothing when the GL functions were never loaded. Maps are emptied and ids zeroed, so the
// destructor can follow an explicit call without deleting anything twice.
void GpuCache::Release() {
    if (!gl::DeleteTextures) return;
    for (auto& [k, m] : meshes) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [k, t] : textures) gl::DeleteTextures(1, &t.id);
    textures.clear();
    for (auto& [k, t] : targets) FreeTarget(t);
    targets.clear();
    if (defaults[0]) gl::DeleteTextures(4, defaults);
    if (depthDummy) gl::DeleteTextures(1, &depthDummy);
    std::fill(std::begin(defaults), std::end(defaults), 0u);
    depthDummy = 0;
}

GLuint GpuCache::Default(DefaultTexture which) const {
    return defaults[int(which)];
}

// Reading resets the counter, so each call reports the bytes sent since the previous one.
size_t GpuCache::TakeUploadedBytes() {
    size_t n = uploaded;
    uploaded = 0;
    return n;
}

// Returns null for a null, empty or inconsistent mesh. Otherwise the pointer belongs to the cache
// and must not be kept past a Collect or Release that drops the entry.
const GpuMesh* GpuCache::Mesh(const std::shared_ptr<vorn::Mesh>& mesh) {
    if (!mesh) return nullptr;
    const vorn::Mesh* key = mesh.get();
    auto it = meshes.find(key);
    // Without this check a new mesh at a reused address could match the old version number and be
    // drawn with the dead mesh's buffers.
    if (it != meshes.end() && Expired(it->second.source, key)) {
        gl::DeleteVertexArrays(1, &it->second.vao);
        gl::DeleteBuffers(1, &it->second.vbo);
        gl::DeleteBuffers(1, &it->second.ibo);
        meshes.erase(it);
        it = meshes.end();
        badMeshes.erase(key);
    }
    // An unchanged invalid mesh is also answered here, without being validated again.
    if (it != meshes.end() && it->second.version == mesh->version())
        return it->second.valid ? &it->second : nullptr;

    if (it == meshes.end()) {
        GpuMesh g;
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
        gl::BindVertexArray(g.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // The vertex array records this index buffer, and each attribute pointer records the
        // vertex buffer bound when it is set. Binding the vertex array is therefore enough to
        // draw, and later uploads refill the same buffers without repeating this set-up.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                (void*)offsetof(Vertex, position));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                (void*)offsetof(Vertex, normal));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                (void*)offsetof(Vertex, uv));
        gl::EnableVertexAttribArray(3);
        // Normalised, so a colour byte of 255 reaches the shader as 1.0.
        gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                (void*)offsetof(Vertex, color));
        gl::BindVertexArray(0);
        it = meshes.emplace(key, g).first;
    }
    GpuMesh& g = it->second;
    g.source = mesh;
    // Stored before the validity test, so a broken mesh is looked at again only once its version
    // changes.
    g.version = mesh->version();
    g.valid = mesh->IsValid() && !mesh->vertices.empty();
    if (!g.valid) {
        // The address stays in the set until an upload succeeds, so a mesh that keeps changing but
        // stays broken does not warn each time.
        if (badMeshes.insert(key).second && !mesh->vertices.empty())
            Log::Warning("Mesh \"{}\" has inconsistent vertex arrays or indices; not drawn",
                         mesh->name);
        return nullptr;
    }
    badMeshes.erase(key);

    const size_t n = mesh->vertices.size();
    std::vector<Vertex> verts(n);
    // Starts from the first vertex, which the validity test guarantees; starting from zero would
    // stretch the box to the origin.
    Bounds b{mesh->vertices[0], mesh->vertices[0]};
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = verts[i];
        const Vec3& p = mesh->vertices[i];
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        // Vertices beyond the end of an optional array get an upward normal, zero texture
        // coordinates and white.
        Vec3 nrm = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
        v.normal[0] = nrm.x, v.normal[1] = nrm.y, v.normal[2] = nrm.z;
        Vec2 uv = i < mesh->uv.size() ? mesh->uv[i] : Vec2(0.f);
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        Color32 c = i < mesh->colors.size() ? mesh->colors[i] : Color32(255, 255, 255, 255);
        v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    }
    g.bounds = b;
    std::vector<uint32_t> indices;
    g.submeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& tri = mesh->GetTriangles(s);
        // Submeshes share one index buffer, each kept as its first index and its count: submeshes
        // of 6 and 3 indices become (0, 6) and (6, 3).
        g.submeshes.emplace_back(uint32_t(indices.size()), uint32_t(tri.size()));
        indices.insert(indices.end(), tri.begin(), tri.end());
    }
    // An index buffer binding belongs to the bound vertex array. Unbinding first keeps the upload
    // below from changing the index buffer of whichever mesh was bound last.
    gl::BindVertexArray(0);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(),
                   GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    uploaded += verts.size() * sizeof(Vertex) + indices.size() * sizeof(uint32_t);
    return &g;
}

// Binds on whichever unit is active and leaves the texture bound there, so callers that may run
// during a draw select the scratch unit first.
void GpuCache::ApplySampling(GLuint id, FilterMode filter, TextureWrapMode wrap, bool mipmaps) {
    gl::BindTexture(GL_TEXTURE_2D, id);
    GLint mag = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // Mipmap filters are kept to textures that have a chain. A render target's colour has only
    // level 0 and would be incomplete with one.
    if (mipmaps)
        min = filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
              : filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                               : GL_LINEAR_MIPMAP_LINEAR;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    // Wrap modes other than Repeat clamp to the edge.
    GLint w = wrap == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

// Sends the whole picture, reusing the storage when the size is unchanged. Textures that are not a
// Texture2D are left alone.
void GpuCache::Upload(GpuTexture& t, const vorn::Texture& src) {
    auto* tex2d = dynamic_cast<const Texture2D*>(&src);
    if (!tex2d) return;
    UseScratchUnit();
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto px = tex2d->GetPixels32();
    // Rows are bottom row first in memory, which is the order GL expects.
    if (t.width == src.width() && t.height == src.height())
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, src.width(), src.height(), GL_RGBA,
                          GL_UNSIGNED_BYTE, px.data());
    else
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, src.width(), src.height(), 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, px.data());
    // Recorded only after the size comparison above, which needs the previous upload's size.
    t.width = src.width();
    t.height = src.height();
    // Both sides must exceed 1, so a 1x64 strip gets no chain even when it asks for one.
    t.mipmaps = tex2d->mipChain() && src.width() > 1 && src.height() > 1;
    int levels = 1;
    if (t.mipmaps) {
        // Made here rather than with glGenerateMipmap: on the software renderer that call builds
        // and compiles drawing programs, which cost more at start-up than the arithmetic does.
        std::vector<Color32> level(px.begin(), px.end());
        int w = src.width(), h = src.height();
        // Runs until both sides are 1: an 8x2 picture adds 4x1, 2x1 and 1x1, which makes four
        // levels.
        while (w > 1 || h > 1) {
            int nw = 0, nh = 0;
            level = HalfSize(level, w, h, nw, nh);
            w = nw, h = nh;
            gl::TexImage2D(GL_TEXTURE_2D, levels, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                           level.data());
            uploaded += level.size() * 4;
            ++levels;
        }
    }
    // Tells GL where the chain ends, 3 in the 8x2 case and 0 without mipmaps. Smaller levels left
    // from an earlier upload are then ignored.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    t.version = src.version();
    t.filter = src.filterMode;
    t.wrap = src.wrapMode;
    ApplySampling(t.id, t.filter, t.wrap, t.mipmaps);
    uploaded += px.size() * 4;
}

// Returns 0 for a null or empty texture or an unsupported kind; SetMaterialUniforms then binds a
// default. May leave the scratch unit active, so callers select their own unit afterwards.
GLuint GpuCache::Texture(const std::shared_ptr<vorn::Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return 0;
    // Render textures live in their own map. Going through Target also uploads painted pixels that
    // are still waiting.
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(texture)) {
        GpuRenderTarget* t = Target(rt);
        return t ? t->color : 0;
    }
    if (!dynamic_cast<const Texture2D*>(texture.get())) return 0;
    const vorn::Texture* key = texture.get();
    auto it = textures.find(key);
    if (it != textures.end() && Expired(it->second.source, key)) {
        gl::DeleteTextures(1, &it->second.id);
        textures.erase(it);
        it = textures.end();
    }
    if (it == textures.end()) {
        GpuTexture t;
        gl::GenTextures(1, &t.id);
        t.source = texture;
        it = textures.emplace(key, t).first;
    }
    GpuTexture& t = it->second;
    if (t.version != texture->version()) {
        Upload(t, *texture);
    } else if (t.filter != texture->filterMode || t.wrap != texture->wrapMode) {
        // Only the filter or wrap mode changed, so the sampling is updated without sending pixels
        // again.
        UseScratchUnit();
        t.filter = texture->filterMode;
        t.wrap = texture->wrapMode;
        ApplySampling(t.id, t.filter, t.wrap, t.mipmaps);
    }
    return t.id;
}

void GpuCache::FreeTarget(GpuRenderTarget& t) {
    if (t.fbo) gl::DeleteFramebuffers(1, &t.fbo);
    if (t.color) gl::DeleteTextures(1, &t.color);
    if (t.depth) gl::DeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
}

// Gives the framebuffer for a render texture, rebuilt when its size changes and brought up to date
// with painted pixels. Null for a missing or empty texture.
GpuRenderTarget* GpuCache::Target(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    const vorn::Texture* key = texture.get();
    auto it = targets.find(key);
    if (it != targets.end() &&
        (Expired(it->second.source, key) || it->second.width != texture->width() ||
         it->second.height != texture->height())) {
        FreeTarget(it->second);
        targets.erase(it);
        it = targets.end();
    }
    if (it == targets.end()) {
        UseScratchUnit();
        GLint previousFbo = 0;
        // A target can be created while another framebuffer is being drawn into, so the current
        // binding is saved and put back below.
        gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
        GpuRenderTarget t;
        t.source = texture;
        t.width = texture->width();
        t.height = texture->height();
        gl::GenTextures(1, &t.color);
        gl::BindTexture(GL_TEXTURE_2D, t.color);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       nullptr);
        t.filter = texture->filterMode;
        t.wrap = texture->wrapMode;
        ApplySampling(t.color, t.filter, t.wrap, false);
        gl::GenRenderbuffers(1, &t.depth);
        gl::BindRenderbuffer(GL_RENDERBUFFER, t.depth);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
        gl::GenFramebuffers(1, &t.fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        // A failure is only logged. The entry is still kept, so later lookups at the same size do
        // not retry or log again.
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("Render texture {}x{} cannot be drawn into", t.width, t.height);
        gl::BindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
        it = targets.emplace(key, t).first;
    }
    GpuRenderTarget& t = it->second;
    // Painters write the memory copy; hand their strokes to the GPU before it is drawn or sampled.
    if (!t.gpuNewer && t.syncedVersion != texture->version()) {
        UseScratchUnit();
        auto px = texture->ReadPixels();
        gl::BindTexture(GL_TEXTURE_2D, t.color);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A brush stroke changes a small rectangle; upload only that part.
        RectInt r = texture->ChangedSince(t.syncedVersion);
        // The row length lets GL step through the full-width picture. For a 32x16 change at (100,
        // 20) in a 512-wide target, reading starts at texel 20 * 512 + 100 = 10340 and moves on
        // 512 per row; only 32 * 16 * 4 = 2048 bytes are sent.
        gl::PixelStorei(GL_UNPACK_ROW_LENGTH, t.width);
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          px.data() + size_t(r.y) * t.width + r.x);
        // This setting is global. Left in place, it would skew the tightly packed uploads of other
        // textures.
        gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        t.syncedVersion = texture->version();
        uploaded += size_t(r.width) * r.height * 4;
    }
    if (t.filter != texture->filterMode || t.wrap != texture->wrapMode) {
        UseScratchUnit();
        t.filter = texture->filterMode;
        t.wrap = texture->wrapMode;
        ApplySampling(t.color, t.filter, t.wrap, false);
    }
    return &t;
}

// Copies the drawn picture into the texture's memory. Does nothing when there is no target or the
// memory copy is already current, so repeated calls cost only a lookup.
void GpuCache::ReadBack(RenderTexture& texture) {
    auto it = targets.find(&texture);
    if (it == targets.end() || !it->second.gpuNewer) return;
    GpuRenderTarget& t = it->second;
    GLint previous = 0;
    gl::GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    // gpuNewer is cleared first: MutablePixels re-enters nothing, but ReadPixels' hook must not
    // read again while this copy is in flight.
    t.gpuNewer = false;
    gl::ReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, texture.MutablePixels());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    // Taken after the pixels are written, so any version change made by MutablePixels counts as
    // synced and Target does not send the same picture back up.
    t.syncedVersion = texture.version();
}

// Lookups replace a dead entry only when its address is asked for again; this sweep frees the
// rest, which would otherwise stay until Release.
void GpuCache::Collect() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            // Done before the entry is erased, while its key can still be read. A later mesh at
            // this address can then be reported afresh.
            badMeshes.erase(it->first);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets.begin(); it != targets.end();) {
        if (it->second.source.expired()) {
            FreeTarget(it->second);
            it = targets.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vorn
