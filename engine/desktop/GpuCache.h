#pragma once
// GPU copies of meshes, textures and render textures, made on first use and refreshed when the
// source's version changes. Entries hold weak references: a source that is gone (or a new one at
// the same address) never reuses stale GPU data, and Collect() frees what nobody uses.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/desktop/GlFunctions.h"
#include "engine/desktop/ShaderLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace vorn {

class RenderTexture;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<std::pair<uint32_t, uint32_t>> submeshes;  // first index, index count
    Bounds bounds;                                         // local space
    uint64_t version = 0;
    std::weak_ptr<Mesh> source;
    bool valid = false;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    bool mipmaps = false;
    std::weak_ptr<Texture> source;
};

struct GpuRenderTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    uint64_t syncedVersion = 0;  // the memory copy's version the GPU copy matches
    bool gpuNewer = false;       // drawn on the GPU since the memory copy was refreshed
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
    std::weak_ptr<Texture> source;
};

class GpuCache {
public:
    GpuCache() = default;
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;

    void Init();
    void Release();

    // Null for a mesh that cannot be drawn (inconsistent arrays; logged once per mesh).
    const GpuMesh* Mesh(const std::shared_ptr<vorn::Mesh>& mesh);
    // 0 for a null or empty texture (callers bind a default instead).
    GLuint Texture(const std::shared_ptr<vorn::Texture>& texture);
    GLuint Default(DefaultTexture which) const;
    GLuint DepthDummy() const { return depthDummy; }
    // Render target for a render texture, with the memory copy uploaded if it is newer.
    GpuRenderTarget* Target(const std::shared_ptr<RenderTexture>& texture);
    // Brings the memory copy of a render texture up to date after GPU drawing.
    void ReadBack(RenderTexture& texture);

    // Frees GPU copies whose sources are gone.
    void Collect();

    size_t meshCount() const { return meshes.size(); }
    size_t textureCount() const { return textures.size() + targets.size(); }
    // Bytes uploaded since the last call (textures and meshes), for the renderer's stats.
    size_t TakeUploadedBytes();

private:
    void Upload(GpuTexture& t, const vorn::Texture& src);
    void ApplySampling(GLuint id, FilterMode filter, TextureWrapMode wrap, bool mipmaps);
    void FreeTarget(GpuRenderTarget& t);

    std::unordered_map<const vorn::Mesh*, GpuMesh> meshes;
    std::unordered_map<const vorn::Texture*, GpuTexture> textures;
    std::unordered_map<const vorn::Texture*, GpuRenderTarget> targets;
    std::unordered_set<const vorn::Mesh*> badMeshes;
    GLuint defaults[4] = {0, 0, 0, 0};
    GLuint depthDummy = 0;
    size_t uploaded = 0;
};

}  // namespace vorn
