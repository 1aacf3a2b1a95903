/*
 * Files boxes into square x/z columns and keeps the sets of ids in step as boxes move or leave.
 * Insert turns a box into a range of cells, and Unfile later walks that same stored range to take
 * the id out again. The plane tests here serve the header's query, which rejects or accepts whole
 * columns before testing single boxes.
 */
#include "engine/render/SpatialGrid.h"

#include <algorithm>
#include <cmath>

namespace vorn {

SpatialGrid::SpatialGrid(float columnSize) : side(std::max(columnSize, 0.01f)), inv(1.f / side) {}

// In clip space a visible point has -w <= x <= w, and likewise for y and z, so each pair is the w
// row plus or minus another row. The planes are not normalised, which is enough for sign tests but
// not for distances.
SpatialGrid::Planes SpatialGrid::FrustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// Floor, not truncation, keeps cells even across zero: with 32-unit columns, -1 falls in cell -1
// and 1 in cell 0.
int SpatialGrid::Cell(float v) const {
    // Clamped so a box at an absurd position cannot overflow the key or the loops.
    return int(std::floor(std::clamp(v * inv, -1e6f, 1e6f)));
}

SpatialGrid::Side SpatialGrid::Overlaps(const Planes& planes, const Vec3& min, const Vec3& max) {
    Side side = Inside;
    for (const Vec4& p : planes) {
        // The corner furthest along the plane's normal: if even that is behind, the whole box is.
        Vec3 far(p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z);
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return Outside;
        Vec3 near(p.x >= 0 ? min.x : max.x, p.y >= 0 ? min.y : max.y, p.z >= 0 ? min.z : max.z);
        if (p.x * near.x + p.y * near.y + p.z * near.z + p.w < 0) side = Partly;
    }
    return side;
}

// Needs a filed id and the cell range it was filed with, so it must run before Insert overwrites
// that range.
void SpatialGrid::Unfile(uint32_t id) {
    Entry& e = entries[id];
    if (e.isLarge) {
        large.erase(std::find(large.begin(), large.end(), id));
    } else {
        for (int x = e.x0; x <= e.x1; ++x)
            for (int z = e.z0; z <= e.z1; ++z) {
                auto it = columns.find(Key(x, z));
                if (it == columns.end()) continue;
                auto& ids = it->second.ids;
                if (auto at = std::find(ids.begin(), ids.end(), id); at != ids.end()) {
                    *at = ids.back();
                    ids.pop_back();
                }
                // Dropping an empty column also forgets its stretched heights.
                if (ids.empty()) columns.erase(it);
            }
    }
    e.filed = false;
    e.isLarge = false;
    --count;
}

void SpatialGrid::Insert(uint32_t id, const Vec3& min, const Vec3& max) {
    if (id >= entries.size()) entries.resize(size_t(id) + 1);
    Entry& e = entries[id];
    const int x0 = Cell(min.x), x1 = Cell(max.x), z0 = Cell(min.z), z1 = Cell(max.z);
    // An 8 by 8 footprint is 64 columns and is still filed; 9 by 8 is 72 and goes on the large
    // list. 64-bit arithmetic holds the product of two spans of up to two million cells.
    const bool isLarge = (int64_t(x1) - x0 + 1) * (int64_t(z1) - z0 + 1) > MAX_COLUMNS;
    if (e.filed && !e.isLarge && !isLarge && x0 == e.x0 && x1 == e.x1 && z0 == e.z0 && z1 == e.z1) {
        // Same columns: only the box (and the columns' heights) change.
        e.min = min;
        e.max = max;
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                Column& c = columns[Key(x, z)];
                c.minY = std::min(c.minY, min.y);
                c.maxY = std::max(c.maxY, max.y);
            }
        return;
    }
    if (e.filed) Unfile(id);
    e.min = min;
    e.max = max;
    e.filed = true;
    e.isLarge = isLarge;
    ++count;
    if (isLarge) {
        e.x1 = e.z1 = -1;
        e.x0 = e.z0 = 0;
        large.push_back(id);
        return;
    }
    e.x0 = x0, e.x1 = x1, e.z0 = z0, e.z1 = z1;
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) {
            Column& c = columns[Key(x, z)];
            c.ids.push_back(id);
            // Heights only grow while a column lives: a column test stays conservative.
            c.minY = std::min(c.minY, min.y);
            c.maxY = std::max(c.maxY, max.y);
        }
}

void SpatialGrid::Remove(uint32_t id) {
    // Unfile lowers the count unconditionally, so unknown or already removed ids must stop here.
    if (Contains(id)) Unfile(id);
}

}  // namespace vorn
