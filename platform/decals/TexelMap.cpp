/*
 * Turns one submesh into a texel lookup for painting. Bake rasterises the triangles in UV space
 * into a list of texels, copies the border texels outwards, then fits a grid around the triangles
 * and sorts the texels into its cells. Each cell also gets a cone around its normals and a list of
 * nearby triangles. The order matters: bleeding needs the finished owner table, the grid needs the
 * final box, and the cones read the texels in sorted order.
 */
#include "platform/decals/TexelMap.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace vorn {
namespace {

int8_t PackUnit(float v) {
    // Scales by 127 rather than 128, so both signs are symmetric and -128 never occurs. The cast
    // truncates towards zero, so half is added away from zero first: 0.5 gives 63.5 and packs as
    // 64, and -0.5 packs as -64.
    float x = std::clamp(v, -1.f, 1.f) * 127.f;
    return int8_t(x >= 0.f ? x + 0.5f : x - 0.5f);
}

}  // namespace

Vec3 TexelMap::CellCentre(int cell) const {
    // Undoes x + dims.x * (y + dims.y * z). With dims 4, 3, 2, cell 17 gives x = 1, y = 4 % 3 = 1
    // and z = 17 / 12 = 1.
    int x = cell % dims.x, y = (cell / dims.x) % dims.y, z = cell / (dims.x * dims.y);
    return bounds.min + (Vec3(x, y, z) + Vec3(0.5f)) * cellSize;
}

std::shared_ptr<TexelMap> TexelMap::Bake(const Mesh& mesh, int submesh, int width, int height) {
    // The max with 1 lets submesh 0 through on a mesh that lists no submeshes.
    if (width <= 0 || height <= 0 || !mesh.IsValid() || submesh < 0 ||
        submesh >= std::max(mesh.subMeshCount(), 1)) {
        Log::Error("Decal painter: cannot map mesh {} submesh {} at {}x{}", mesh.name, submesh,
                   width, height);
        return nullptr;
    }
    if (mesh.uv.size() != mesh.vertices.size()) {
        Log::Error("Decal painter: mesh {} has no texture coordinates to paint in", mesh.name);
        return nullptr;
    }
    const auto& tris = mesh.GetTriangles(submesh);
    const bool haveNormals = mesh.normals.size() == mesh.vertices.size();
    auto map = std::make_shared<TexelMap>();
    map->width = width;
    map->height = height;

    // Covered texels: rasterise every triangle in UV space at texel centres.
    const size_t count = size_t(width) * size_t(height);
    std::vector<int32_t> owner(count, -1);  // texel -> entry
    std::vector<Texel> entries;
    entries.reserve(count);
    // Starts inside out, so the first corner replaces both ends.
    Bounds box{Vec3(1e30f), Vec3(-1e30f)};
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        uint32_t i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
        const Vec3 p[3] = {mesh.vertices[i0], mesh.vertices[i1], mesh.vertices[i2]};
        for (const Vec3& q : p) {
            box.min = glm::min(box.min, q);
            box.max = glm::max(box.max, q);
        }
        // Left unnormalised: the blended normal is normalised per texel below.
        Vec3 faceNormal = glm::cross(p[1] - p[0], p[2] - p[0]);
        Vec3 n[3] = {faceNormal, faceNormal, faceNormal};
        if (haveNormals) n[0] = mesh.normals[i0], n[1] = mesh.normals[i1], n[2] = mesh.normals[i2];
        const float ux[3] = {mesh.uv[i0].x * width, mesh.uv[i1].x * width, mesh.uv[i2].x * width};
        const float uy[3] = {mesh.uv[i0].y * height, mesh.uv[i1].y * height,
                             mesh.uv[i2].y * height};
        ForEachCovered(ux, uy, width, height, [&](int x, int y, float w0, float w1, float w2) {
            size_t idx = size_t(y) * width + x;
            // A centre exactly on a shared edge passes the inside test of both triangles, so this
            // also stops a second entry there.
            if (owner[idx] >= 0) return;  // overlapping islands: the first triangle keeps it
            Vec3 nn = n[0] * w0 + n[1] * w1 + n[2] * w2;
            float len = glm::length(nn);
            nn = len > 1e-12f ? nn / len : Vec3(0.f, 1.f, 0.f);
            owner[idx] = int32_t(entries.size());
            entries.push_back({p[0] * w0 + p[1] * w1 + p[2] * w2,
                               uint32_t(idx),
                               {PackUnit(nn.x), PackUnit(nn.y), PackUnit(nn.z)},
                               false});
        });
    }
    // Must be taken before the bleed appends its copies. After the sort both kinds are mixed, so
    // this is a total and not a split point in texels.
    map->coveredCount = entries.size();

    // Bleed: breadth-first from the island borders, BLEED_TEXELS rings out.
    std::vector<uint32_t> frontier, next;
    auto spread = [&](uint32_t from) {
        int x = int(from % width), y = int(from / width);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if ((dx | dy) == 0 || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                size_t ni = size_t(ny) * width + nx;
                if (owner[ni] >= 0) continue;
                // Position and normal stay those of the source, so a bled texel lands in the same
                // grid cell and is painted as if it lay on the surface there.
                Texel copy = entries[size_t(owner[from])];
                copy.index = uint32_t(ni);
                copy.bled = true;
                owner[ni] = int32_t(entries.size());
                entries.push_back(copy);
                next.push_back(uint32_t(ni));
            }
    };
    // Interior texels are queued too, but find their neighbours owned and add nothing. Diagonals
    // count as neighbours, so each ring grows as a square.
    for (size_t e = 0; e < map->coveredCount; ++e) frontier.push_back(entries[e].index);
    for (int ring = 0; ring < BLEED_TEXELS && !frontier.empty(); ++ring) {
        next.clear();
        for (uint32_t t : frontier) spread(t);
        frontier.swap(next);
    }

    if (entries.empty()) box = mesh.bounds();
    // Pad so texels on the bounds fall inside a cell.
    Vec3 extent = glm::max(box.max - box.min, Vec3(1e-3f));
    box.min -= extent * 0.01f + Vec3(1e-4f);
    box.max += extent * 0.01f + Vec3(1e-4f);
    extent = box.max - box.min;
    map->bounds = box;
    float cell = std::max({extent.x, extent.y, extent.z}) / float(GRID_CELLS);
    // Rounds up to whole cells, then shrinks the cells to fit the box exactly. An extent of 48 x
    // 12 x 2.5 gives cell 1, dims 48, 12, 3 and a cell depth of 2.5 / 3.
    map->dims = glm::max(glm::ivec3(glm::ceil(extent / cell)), glm::ivec3(1));
    map->cellSize = extent / Vec3(map->dims);
    const int cells = map->CellCount();
    auto cellOf = [&](const Vec3& p) {
        glm::ivec3 c =
            glm::clamp(glm::ivec3((p - box.min) / map->cellSize), glm::ivec3(0), map->dims - 1);
        return c.x + map->dims.x * (c.y + map->dims.y * c.z);
    };

    // Counting sort of the texels by cell.
    std::vector<uint32_t> cellIds(entries.size());
    // Counts go one slot late, so the running sum turns them into starts. Counts 2, 0, 3 are
    // stored as 0, 2, 0, 3 and become 0, 2, 2, 5; the empty cell has equal start and end.
    map->cellStart.assign(size_t(cells) + 1, 0);
    for (size_t e = 0; e < entries.size(); ++e) {
        cellIds[e] = uint32_t(cellOf(entries[e].position));
        ++map->cellStart[cellIds[e] + 1];
    }
    for (int c = 0; c < cells; ++c) map->cellStart[c + 1] += map->cellStart[c];
    map->texels.resize(entries.size());
    // A moving write position per cell, copied so that cellStart itself stays intact.
    std::vector<uint32_t> fill(map->cellStart.begin(), map->cellStart.end() - 1);
    for (size_t e = 0; e < entries.size(); ++e) map->texels[fill[cellIds[e]]++] = entries[e];

    // Normal cone per cell, so strokes skip cells that face away from them as a whole.
    map->cones.assign(size_t(cells), Vec4(0.f, 0.f, 1.f, 4.f));
    for (int c = 0; c < cells; ++c) {
        uint32_t from = map->cellStart[c], to = map->cellStart[c + 1];
        if (from == to) continue;
        Vec3 sum(0.f);
        for (uint32_t k = from; k < to; ++k) sum += map->texels[k].Normal();
        // Opposed normals can cancel out; an arbitrary axis then serves, as the half-angle is
        // measured from whichever axis is used.
        Vec3 axis = glm::length(sum) > 1e-6f ? glm::normalize(sum) : Vec3(0, 0, 1);
        float minCos = 1.f;
        for (uint32_t k = from; k < to; ++k)
            minCos = std::min(minCos, glm::dot(axis, glm::normalize(map->texels[k].Normal())));
        // The texel furthest from the axis sets the half-angle, plus a margin of 0.02. Two normals
        // 90 degrees apart give about 0.785 + 0.02.
        map->cones[size_t(c)] = Vec4(axis, std::acos(std::clamp(minCos, -1.f, 1.f)) + 0.02f);
    }

    // Triangles per cell they overlap (by their bounds), for hiding what lies behind them.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // cell, triangle
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Vec3 p0 = mesh.vertices[tris[t]], p1 = mesh.vertices[tris[t + 1]],
             p2 = mesh.vertices[tris[t + 2]];
        // Taken before the insert, so it indexes both the corner triples and triangleNormals.
        uint32_t id = uint32_t(map->triangles.size() / 3);
        map->triangles.insert(map->triangles.end(), {p0, p1, p2});
        Vec3 tn = haveNormals ? mesh.normals[tris[t]] + mesh.normals[tris[t + 1]] +
                                    mesh.normals[tris[t + 2]]
                              : glm::cross(p1 - p0, p2 - p0);
        // A zero normal marks a triangle whose direction cannot be determined; it is still stored
        // to keep the indices aligned.
        map->triangleNormals.push_back(glm::length(tn) > 0.f ? glm::normalize(tn) : Vec3(0.f));
        glm::ivec3 lo =
            glm::clamp(glm::ivec3((glm::min(p0, glm::min(p1, p2)) - box.min) / map->cellSize),
                       glm::ivec3(0), map->dims - 1);
        glm::ivec3 hi =
            glm::clamp(glm::ivec3((glm::max(p0, glm::max(p1, p2)) - box.min) / map->cellSize),
                       glm::ivec3(0), map->dims - 1);
        for (int z = lo.z; z <= hi.z; ++z)
            for (int y = lo.y; y <= hi.y; ++y)
                for (int x = lo.x; x <= hi.x; ++x)
                    pairs.emplace_back(uint32_t(x + map->dims.x * (y + map->dims.y * z)), id);
    }
    // The same counting sort as for the texels. A triangle appears once in each cell its bounds
    // touch, so cellTris can be longer than the triangle list.
    map->cellTriStart.assign(size_t(cells) + 1, 0);
    for (auto& [c, t] : pairs) ++map->cellTriStart[c + 1];
    for (int c = 0; c < cells; ++c) map->cellTriStart[c + 1] += map->cellTriStart[c];
    map->cellTris.resize(pairs.size());
    fill.assign(map->cellTriStart.begin(), map->cellTriStart.end() - 1);
    for (auto& [c, t] : pairs) map->cellTris[fill[c]++] = t;
    return map;
}

}  // namespace vorn
