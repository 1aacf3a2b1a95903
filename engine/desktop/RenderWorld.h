#pragma once
// What the renderer draws, kept from frame to frame: one record per running mesh renderer with
// its world matrix and bounds, filed on a spatial grid so a view visits only the columns it
// overlaps; the sun, the local lights and the environment of the frame; and the sprites.
//
// Sync() brings the records up to date once a frame. A record is refiled on the grid only when
// its renderer moved, changed mesh or layer, or started or stopped running; a view's cost then
// follows what it overlaps, not the size of the scene.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/desktop/GpuCache.h"
#include "engine/render/SpatialGrid.h"

namespace vorn {

class Camera;
class Light;
class Material;
class MeshRenderer;
class Node;
class SpriteRenderer;
struct ShaderEntry;

constexpr int MAX_LOCAL_LIGHTS = 4;
using LightPicks = std::array<int, MAX_LOCAL_LIGHTS>;  // indices into RenderWorld::localLights

// What a view needs of one material slot, kept until the material or the shaders change.
struct SlotCache {
    const Material* material = nullptr;
    uint64_t materialVersion = 0;
    uint64_t shaderGeneration = 0;
    ShaderEntry* shader = nullptr;
    unsigned textureBits = 0;
    int queue = 2000;
};

struct RenderItem {
    MeshRenderer* renderer = nullptr;
    Node* node = nullptr;
    const GpuMesh* mesh = nullptr;
    const Mesh* meshSource = nullptr;
    uint64_t meshVersion = 0;
    Mat4 model{1.f};
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    int layer = 0;
    bool castsShadows = false;  // casts and has a solid (opaque-queue) material
    uint64_t seenFrame = 0;     // last Sync that found the renderer running
    uint64_t movedFrame = 0;    // last Sync that refiled it (added, moved, new mesh)
    uint64_t lightFrame = 0;    // frame the light picks below were made in
    int lightCount = 0;
    LightPicks lights{};
    // The strongest of those, for surfaces lit per pixel (which afford fewer lamps).
    int pixelLightCount = 0;
    LightPicks pixelLights{};
    std::vector<SlotCache> slots;
    Vec3 center() const { return (boundsMin + boundsMax) * 0.5f; }
};

struct SpriteItem {
    SpriteRenderer* renderer = nullptr;
    Node* node = nullptr;
    Mat4 model{1.f};
    Vec3 center{0.f};
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    int layer = 0;
    int lightCount = 0;
    LightPicks lights{};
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

class RenderWorld {
public:
    using Planes = SpatialGrid::Planes;

    explicit RenderWorld(GpuCache& cache) : gpu(cache) {}

    // Lights, environment, sprites and the mesh records for this frame.
    void Sync(uint64_t frame);
    // Drops every record (the GPU copies they point at are going).
    void Clear();

    // Calls visit(item) for every record whose bounds may be inside the planes; area is the
    // box around the view (its corners), which bounds the columns visited.
    template <typename Visit>
    void Query(const Planes& planes, const Vec3& areaMin, const Vec3& areaMax, Visit&& visit) {
        grid.Query(planes, areaMin, areaMax, [&](uint32_t id) { visit(items[id]); });
    }
    // The strongest local lights that reach an item, picked once a frame; the pixelMax
    // strongest of them again as its per-pixel set. Strength falls with the distance to the
    // item's point nearest lookAt (the point a view looks at), or to its centre without one.
    void PickLightsFor(RenderItem& item, int pixelMax = MAX_LOCAL_LIGHTS,
                       const Vec3* lookAt = nullptr);
    // Fills `out` in light order (so draws lit by the same lamps share a batch); with `strongest`,
    // the first `pixelMax` by strength go there too, also in light order.
    int PickLights(const Vec3& bmin, const Vec3& bmax, int layer, LightPicks& out,
                   LightPicks* strongest = nullptr, int pixelMax = 0, int* strongestCount = nullptr,
                   const Vec3* lookAt = nullptr) const;

    size_t itemCount() const { return grid.size(); }
    uint64_t frameNumber() const { return frame; }
    uint32_t IdOf(const RenderItem& item) const { return uint32_t(&item - items.data()); }
    const std::vector<SpriteItem>& spriteItems() const { return sprites; }
    int lastColumnsVisited() const { return grid.lastColumnsVisited(); }

    // The frame's lighting.
    Light* sun = nullptr;
    Vec3 sunDir{0.3f, 0.85f, 0.4f};
    Vec3 sunColor{0.f};
    Vec3 ambientSky{0.f}, ambientGround{0.f};
    Vec4 fog{0.f};
    Vec3 fogColor{0.f};
    // Spot lights nearer each other than this (metres), aimed and shaped alike, light as one.
    static constexpr float TWIN_SPOT_DISTANCE = 2.f;
    std::vector<LocalLight> localLights;

private:
    void SyncLights();
    void MergeTwinSpots();
    std::vector<uint32_t> spotOrder;  // scratch of MergeTwinSpots
    std::vector<uint8_t> mergedAway;
    void SyncMeshes();
    void SyncSprites();
    void Refile(uint32_t id);

    GpuCache& gpu;
    SpatialGrid grid;
    std::vector<RenderItem> items;  // by id; ids of gone renderers are reused
    std::vector<uint32_t> freeIds;
    std::unordered_map<const MeshRenderer*, uint32_t> ids;
    std::vector<SpriteItem> sprites;
    uint64_t frame = 0;
};

}  // namespace vorn
