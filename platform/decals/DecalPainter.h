#pragma once
// Texture-space decal painting: projects a decal picture from a spot pose into a named texture
// property of the materials of a target's renderers, on the CPU, so it runs headless and in
// tests as it does on the desktop.
//
// - The decal is projected orthographically along the spot's forward axis; its half-size is
//   HALF_SIZE_FACTOR x size (a negative size mirrors it), turned by the angle about that axis
//   and multiplied by the colour. Texels facing away from the spot or hidden behind other
//   triangles of the same mesh are left alone; the decal's own alpha gives the soft edge.
// - The first stroke on a material property replaces its texture by a RenderTexture holding the
//   painted copy (transparent DEFAULT_TEXTURE_SIZE square when the property held nothing) and
//   keeps the texture it had; Restore blends that kept copy back in.
// - Each stroke visits only the texels of the grid cells its footprint crosses (TexelMap) and
//   marks only the rectangle it changed, which is all a GPU backend uploads.
// Bad input (an empty decal, a non-finite pose or size, a target without the property) is
// refused with a logged reason and changes nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Rect.h"
#include "platform/decals/TexelMap.h"

namespace vorn {

class Node;
class Mesh;
class Material;
class RenderTexture;
class Texture2D;
class WorkerPool;

// Options of one call; every call starts from these defaults.
struct DecalOptions {
    float size = 1.f;
    float angle = 0.f;  // degrees about the spot's forward axis
    Color color = Color::White();
    float alpha = 1.f;  // 0..1, strength of the stroke (restoring or painting)
    std::string textureName = "_AlbedoTex";
};

class DecalPainter {
public:
    static constexpr float HALF_SIZE_FACTOR = 0.3f;
    static constexpr int DEFAULT_TEXTURE_SIZE = 1024;
    // Resolution of the per-stroke depth grid that hides texels behind other triangles.
    static constexpr int DEPTH_GRID = 64;
    // Strokes over more than twice SPLIT_TEXELS texel-map entries are split into jobs of about
    // JOB_TEXELS, run on up to MAX_THREADS helper threads besides the caller. Small jobs let the
    // caller take over the work of helpers that are slow to wake.
    static constexpr size_t SPLIT_TEXELS = 8192;
    static constexpr size_t JOB_TEXELS = 2048;
    static constexpr int MAX_THREADS = 7;
    // Stamps reaching this many blocks of the texel map's grid wake sleeping helpers (the
    // paint screen's default brush reaches about 30, a 128-texel-wide stamp about 80).
    static constexpr size_t WAKE_BLOCKS = 48;

    DecalPainter();
    ~DecalPainter();

    // The engine's painter (an engine service: texel maps and kept copies live with the engine).
    static DecalPainter& Get();

    bool Paint(Node* target, const Vec3& position, const Quat& rotation, const Texture2D& decal,
               const DecalOptions& options = {});
    bool Restore(Node* target, const Vec3& position, const Quat& rotation, const Texture2D& decal,
                 const DecalOptions& options = {});

    // The texel map of a mesh's submesh at a texture size, baked now unless kept from before (and
    // baked again when the mesh changed). Null when the mesh cannot be mapped.
    std::shared_ptr<const TexelMap> MapFor(const std::shared_ptr<Mesh>& mesh, int submesh,
                                           int width, int height);
    // Helper threads for big strokes and bakes (default: one less than the cores, at most
    // MAX_THREADS); 0 keeps everything on the calling thread.
    void SetHelperThreads(int threads);
    // Per-texel work in eight-lane vector code where the processor has it (the default), or in
    // the four lanes every x86-64 has; both paint the same pixels.
    void UseWideLanes(bool on);
    // Forgets the kept copy of a texture (after its painting is applied or thrown away).
    void Forget(const RenderTexture* texture);

    // What the last call did, for tests and benchmarks.
    struct Stats {
        size_t texelsVisited = 0;  // texel-map entries looked at
        size_t texelsChanged = 0;
        RectInt changed;  // union of the rectangles written
        int jobs = 0;     // parts the texels were split into, to share between threads
    };
    const Stats& last() const { return stats; }

    // One stamp into a pixel buffer of the map's size, without any scene: the core the two calls
    // above run per material. kept (may be null: transparent) is read when restoring.
    struct Stamp {
        Mat4 localToWorld{1.f};
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        const Texture2D* decal = nullptr;
        DecalOptions options;
        bool restore = false;
    };
    void Run(const TexelMap& map, const Stamp& stamp, Color32* pixels, const Color32* kept,
             Stats& out);

    // What one job of a split stroke counted.
    struct Partial;

private:
    bool Stroke(Node* target, const Vec3& position, const Quat& rotation, const Texture2D& decal,
                const DecalOptions& options, bool restore);
    std::shared_ptr<RenderTexture> PaintedTexture(Material& material, const std::string& name);

    struct MapKey {
        const Mesh* mesh;
        int submesh, width, height;
        bool operator==(const MapKey&) const = default;
    };
    struct MapKeyHash {
        size_t operator()(const MapKey& k) const {
            return std::hash<const void*>()(k.mesh) ^ (size_t(k.submesh) << 1) ^
                   (size_t(k.width) << 8) ^ (size_t(k.height) << 20);
        }
    };
    struct MapEntry {
        std::weak_ptr<Mesh> mesh;
        uint64_t version = 0;
        std::shared_ptr<TexelMap> map;
    };
    struct Kept {
        std::weak_ptr<RenderTexture> texture;
        std::vector<Color32> pixels;  // empty: the property held nothing (transparent)
    };

    std::unordered_map<MapKey, MapEntry, MapKeyHash> maps;
    std::unordered_map<const RenderTexture*, Kept> kept;
    std::vector<uint32_t> triangleSeen;  // per triangle: the stroke that last looked at it
    uint32_t strokeId = 0;
    std::vector<float> depth;
    std::vector<glm::ivec3> blockList;  // blocks of cells the footprint's prism crosses
    struct WalkPart {
        std::vector<uint32_t> painted;
        std::vector<float> grid;
        int rowLo = 0, rowHi = -1;  // the grid rows its triangles reached
    };
    std::vector<WalkPart> walkParts;  // per job of a stroke's walk
    std::vector<uint32_t> painted;    // cells whose texels reach into the footprint
    std::vector<uint32_t> jobStarts;
    std::vector<uint32_t> narrow;  // a one-texel-wide decal, doubled
    std::vector<Partial> partials;
    bool wideLanes = false;
    std::unique_ptr<WorkerPool> pool;  // made on the first stroke or bake that needs it
    WorkerPool* Pool();
    Stats stats;
};

}  // namespace vorn
