#pragma once
// Boxes on a uniform grid of square columns (x, z) so a view finds what it may see by visiting
// the columns it overlaps instead of every box. A box is filed in every column its footprint
// covers; one that covers more than MAX_COLUMNS columns (ground, terrain) is kept on a short
// list tested on every query. Moving a box touches only the columns it leaves and enters.
//
// Ids are small integers chosen by the caller (indices into its own records).
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace vorn {

class SpatialGrid {
public:
    static constexpr int MAX_COLUMNS = 64;
    // Inward-facing planes (a point p is inside when dot(xyz, p) + w >= 0), as a view
    // projection's frustum gives them.
    using Planes = std::array<Vec4, 6>;

    explicit SpatialGrid(float columnSize = 32.f);

    // The planes of a view projection's frustum (OpenGL clip space).
    static Planes FrustumPlanes(const Mat4& viewProj);

    // Files the box, or moves it when the id is already filed.
    void Insert(uint32_t id, const Vec3& min, const Vec3& max);
    void Remove(uint32_t id);
    bool Contains(uint32_t id) const { return id < entries.size() && entries[id].filed; }
    size_t size() const { return count; }

    // Calls visit(id) once for every box that may be inside the planes: boxes in columns
    // wholly inside are not tested one by one. area bounds the query (the view's own box);
    // columns outside it are never visited.
    template <typename Visit>
    void Query(const Planes& planes, const Vec3& areaMin, const Vec3& areaMax, Visit&& visit) {
        ++stamp;
        for (uint32_t id : large)
            if (Overlaps(planes, entries[id].min, entries[id].max) != Outside) visit(id);
        VisitColumns(planes, areaMin, areaMax, [&](const Column& c, bool inside) {
            for (uint32_t id : c.ids) {
                Entry& e = entries[id];
                if (e.seen == stamp) continue;
                e.seen = stamp;
                if (inside || Overlaps(planes, e.min, e.max) != Outside) visit(id);
            }
        });
    }

    enum Side { Outside, Partly, Inside };
    static Side Overlaps(const Planes& planes, const Vec3& min, const Vec3& max);

    // Columns visited by the last query, for tests and statistics.
    int lastColumnsVisited() const { return columnsVisited; }

private:
    struct Entry {
        Vec3 min{0.f}, max{0.f};
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // columns covered (empty range: on the large list)
        bool filed = false;
        bool isLarge = false;
        uint32_t seen = 0;
    };
    struct Column {
        std::vector<uint32_t> ids;
        float minY = 1e30f, maxY = -1e30f;
    };

    static int64_t Key(int x, int z) { return (int64_t(x) << 32) ^ int64_t(uint32_t(z)); }
    int Cell(float v) const;
    void Unfile(uint32_t id);

    template <typename F>
    void VisitColumns(const Planes& planes, const Vec3& areaMin, const Vec3& areaMax, F&& f) {
        columnsVisited = 0;
        const int x0 = Cell(areaMin.x), x1 = Cell(areaMax.x), z0 = Cell(areaMin.z),
                  z1 = Cell(areaMax.z);
        const int64_t span = (int64_t(x1) - x0 + 1) * (int64_t(z1) - z0 + 1);
        auto test = [&](int x, int z, const Column& c) {
            if (c.ids.empty()) return;
            ++columnsVisited;
            Vec3 cmin(float(x) * side, c.minY, float(z) * side),
                cmax(float(x + 1) * side, c.maxY, float(z + 1) * side);
            Side s = Overlaps(planes, cmin, cmax);
            if (s != Outside) f(c, s == Inside);
        };
        if (span > int64_t(columns.size())) {
            // A view wider than the filled part of the world: walk the filled columns.
            for (auto& [key, c] : columns) {
                int x = int(key >> 32), z = int(int32_t(uint32_t(key)));
                if (x >= x0 && x <= x1 && z >= z0 && z <= z1) test(x, z, c);
            }
            return;
        }
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                if (auto it = columns.find(Key(x, z)); it != columns.end()) test(x, z, it->second);
    }

    float side;
    float inv;
    std::vector<Entry> entries;
    std::unordered_map<int64_t, Column> columns;
    std::vector<uint32_t> large;
    size_t count = 0;
    uint32_t stamp = 0;
    int columnsVisited = 0;
};

}  // namespace vorn
