#include "platform/decals/TexelMap.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/decals/WorkerPool.h"

namespace vorn {
namespace {

uint32_t PackUnit(const Vec3& n) {
    auto byte = [](float v) {
        float x = std::clamp(v, -1.f, 1.f) * 127.f;
        return uint32_t(uint8_t(int8_t(x >= 0.f ? x + 0.5f : x - 0.5f)));
    };
    return byte(n.x) | byte(n.y) << 8 | byte(n.z) << 16;
}

// Rows of the texture per band the rasterising is split into.
constexpr int BAND_ROWS = 32;

struct Entry {
    Vec3 position;
    uint32_t normal;
    uint32_t index;  // y * width + x
};

template <typename F>
void Parallel(WorkerPool* pool, int count, F&& f) {
    if (pool)
        pool->Run(count, f);
    else
        for (int i = 0; i < count; ++i) f(i);
}

}  // namespace

Vec3 TexelMap::CellCentre(int cell) const {
    // Undoes x + dims.x * (y + dims.y * z). With dims 4, 3, 2, cell 17 gives x = 1, y = 4 % 3 = 1
    // and z = 17 / 12 = 1.
    int x = cell % dims.x, y = (cell / dims.x) % dims.y, z = cell / (dims.x * dims.y);
    return bounds.min + (Vec3(x, y, z) + Vec3(0.5f)) * cellSize;
}

void TexelMap::ComputeCones(WorkerPool* pool) {
    const int cells = CellCount();
    cones.assign(size_t(cells), Vec4(0.f, 0.f, 1.f, 4.f));
    coneSkip.assign(size_t(cells), -2.f);
    cellMin.assign(size_t(cells), Vec3(0.f));
    cellMax.assign(size_t(cells), Vec3(0.f));
    const float facingAngle = std::acos(MIN_FACING);
    constexpr int PER_JOB = 256;
    Parallel(pool, (cells + PER_JOB - 1) / PER_JOB, [&](int job) {
        const int last = std::min(cells, (job + 1) * PER_JOB);
        for (int c = job * PER_JOB; c < last; ++c) {
            const uint32_t from = cellStart[size_t(c)], to = cellStart[size_t(c) + 1];
            if (from == to) continue;
            Vec3 sum(0.f), lo(Position(from)), hi(lo);
            for (uint32_t k = from; k < to; ++k) {
                sum += Normal(k);
                lo = glm::min(lo, Position(k));
                hi = glm::max(hi, Position(k));
            }
            cellMin[size_t(c)] = lo;
            cellMax[size_t(c)] = hi;
            const Vec3 axis = glm::length(sum) > 1e-6f ? glm::normalize(sum) : Vec3(0, 0, 1);
            float minCos = 1.f;
            for (uint32_t k = from; k < to; ++k) {
                const Vec3 n = Normal(k);
                const float len2 = glm::dot(n, n);
                if (len2 > 0.f) minCos = std::min(minCos, glm::dot(axis, n) / std::sqrt(len2));
            }
            const float half = std::acos(std::clamp(minCos, -1.f, 1.f)) + 0.02f;
            cones[size_t(c)] = Vec4(axis, half);
            // Skipped when the angle to the stroke is at least half + the facing limit.
            const float limit = half + facingAngle;
            coneSkip[size_t(c)] = limit < 3.14159265f ? std::cos(limit) : -2.f;
        }
    });
}

TexelMap TexelMap::OneCell() const {
    TexelMap one = *this;
    one.dims = glm::ivec3(1);
    one.cellSize = one.bounds.size();
    one.cellStart = {0, uint32_t(one.size())};
    one.ComputeCones();
    one.cellTris.resize(one.triangles.size() / 3);
    for (uint32_t i = 0; i < one.cellTris.size(); ++i) one.cellTris[i] = i;
    one.cellTriStart = {0, uint32_t(one.cellTris.size())};
    return one;
}

std::shared_ptr<TexelMap> TexelMap::Bake(const Mesh& mesh, int submesh, int width, int height,
                                         WorkerPool* pool) {
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE || !mesh.IsValid() ||
        submesh < 0 || submesh >= std::max(mesh.subMeshCount(), 1)) {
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

    // Covered texels: every triangle rasterised in UV space at texel centres. The rows are split
    // into bands rasterised side by side; within a band the triangles keep their order, so where
    // islands overlap the first triangle keeps the texel, as a single pass would.
    const size_t count = size_t(width) * size_t(height);
    std::vector<int32_t> owner(count, -1);  // texel -> entry (band-local until joined)
    const int bands = (height + BAND_ROWS - 1) / BAND_ROWS;
    std::vector<std::vector<Entry>> banded(static_cast<size_t>(bands));
    Parallel(pool, bands, [&](int band) {
        const int rowFrom = band * BAND_ROWS, rowTo = std::min(height, rowFrom + BAND_ROWS);
        auto& out = banded[size_t(band)];
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const uint32_t i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
            const float uy[3] = {mesh.uv[i0].y * height, mesh.uv[i1].y * height,
                                 mesh.uv[i2].y * height};
            if (std::max({uy[0], uy[1], uy[2]}) < float(rowFrom) - 1.f ||
                std::min({uy[0], uy[1], uy[2]}) > float(rowTo) + 1.f)
                continue;
            const float ux[3] = {mesh.uv[i0].x * width, mesh.uv[i1].x * width,
                                 mesh.uv[i2].x * width};
            const Vec3 p[3] = {mesh.vertices[i0], mesh.vertices[i1], mesh.vertices[i2]};
            const Vec3 face = glm::cross(p[1] - p[0], p[2] - p[0]);
            Vec3 n[3] = {face, face, face};
            if (haveNormals)
                n[0] = mesh.normals[i0], n[1] = mesh.normals[i1], n[2] = mesh.normals[i2];
            ForEachCovered(
                ux, uy, width, height,
                [&](int x, int y, float w0, float w1, float w2) {
                    const size_t idx = size_t(y) * width + x;
                    if (owner[idx] >= 0) return;
                    Vec3 nn = n[0] * w0 + n[1] * w1 + n[2] * w2;
                    const float len = glm::length(nn);
                    nn = len > 1e-12f ? nn / len : Vec3(0.f, 1.f, 0.f);
                    owner[idx] = int32_t(out.size());
                    out.push_back({p[0] * w0 + p[1] * w1 + p[2] * w2, PackUnit(nn), uint32_t(idx)});
                },
                rowFrom, rowTo);
        }
    });
    std::vector<size_t> bandStart(size_t(bands) + 1, 0);
    for (int b = 0; b < bands; ++b) bandStart[b + 1] = bandStart[b] + banded[size_t(b)].size();
    std::vector<Entry> entries(bandStart.back());
    Parallel(pool, bands, [&](int band) {
        const auto& from = banded[size_t(band)];
        std::copy(from.begin(), from.end(), entries.begin() + ptrdiff_t(bandStart[band]));
        const int32_t offset = int32_t(bandStart[band]);
        const size_t rowFrom = size_t(band) * BAND_ROWS,
                     rowTo = std::min(size_t(height), rowFrom + BAND_ROWS);
        for (size_t i = rowFrom * width; i < rowTo * width; ++i)
            if (owner[i] >= 0) owner[i] += offset;
    });
    banded.clear();
    map->coveredCount = entries.size();

    // Bleed: breadth-first from the island borders, BLEED_TEXELS rings out. The first ring
    // starts from the covered texels next to an uncovered one, found in texture order.
    std::vector<uint32_t> frontier, next;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            if (owner[i] < 0) continue;
            const bool border =
                (x > 0 && owner[i - 1] < 0) || (x + 1 < width && owner[i + 1] < 0) ||
                (y > 0 && owner[i - width] < 0) || (y + 1 < height && owner[i + width] < 0) ||
                (x > 0 && y > 0 && owner[i - width - 1] < 0) ||
                (x + 1 < width && y > 0 && owner[i - width + 1] < 0) ||
                (x > 0 && y + 1 < height && owner[i + width - 1] < 0) ||
                (x + 1 < width && y + 1 < height && owner[i + width + 1] < 0);
            if (border) frontier.push_back(uint32_t(i));
        }
    for (int ring = 0; ring < BLEED_TEXELS && !frontier.empty(); ++ring) {
        next.clear();
        for (uint32_t from : frontier) {
            const int x = int(from % width), y = int(from / width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx | dy) == 0 || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const size_t ni = size_t(ny) * width + nx;
                    if (owner[ni] >= 0) continue;
                    Entry copy = entries[size_t(owner[from])];
                    copy.index = uint32_t(ni);
                    owner[ni] = int32_t(entries.size());
                    entries.push_back(copy);
                    next.push_back(uint32_t(ni));
                }
        }
        frontier.swap(next);
    }

    Bounds box{Vec3(1e30f), Vec3(-1e30f)};
    for (uint32_t i : tris) {
        box.min = glm::min(box.min, mesh.vertices[i]);
        box.max = glm::max(box.max, mesh.vertices[i]);
    }
    if (entries.empty() || tris.empty()) box = mesh.bounds();
    // Pad so texels on the bounds fall inside a cell.
    Vec3 extent = glm::max(box.max - box.min, Vec3(1e-3f));
    box.min -= extent * 0.01f + Vec3(1e-4f);
    box.max += extent * 0.01f + Vec3(1e-4f);
    extent = box.max - box.min;
    map->bounds = box;
    const float cell = std::max({extent.x, extent.y, extent.z}) / float(GRID_CELLS);
    map->dims = glm::max(glm::ivec3(glm::ceil(extent / cell)), glm::ivec3(1));
    map->cellSize = extent / Vec3(map->dims);
    const int cells = map->CellCount();
    auto cellOf = [&](const Vec3& p) {
        glm::ivec3 c =
            glm::clamp(glm::ivec3((p - box.min) / map->cellSize), glm::ivec3(0), map->dims - 1);
        return uint32_t(c.x + map->dims.x * (c.y + map->dims.y * c.z));
    };

    // Counting sort of the entries by cell, into the separate arrays, taken in texture order so
    // that each cell's texels lie in rows: a stroke then writes the picture in runs.
    const size_t n = entries.size();
    std::vector<uint32_t> cellIds(n);
    map->cellStart.assign(size_t(cells) + 1, 0);
    for (size_t e = 0; e < n; ++e) {
        cellIds[e] = cellOf(entries[e].position);
        ++map->cellStart[cellIds[e] + 1];
    }
    for (int c = 0; c < cells; ++c) map->cellStart[c + 1] += map->cellStart[c];
    map->px.resize(n);
    map->py.resize(n);
    map->pz.resize(n);
    map->normal.resize(n);
    map->texel.resize(n);
    std::vector<uint32_t> fill(map->cellStart.begin(), map->cellStart.end() - 1);
    for (size_t i = 0; i < count; ++i) {
        if (owner[i] < 0) continue;
        const size_t e = size_t(owner[i]);
        const uint32_t to = fill[cellIds[e]]++;
        const Entry& src = entries[e];
        map->px[to] = src.position.x;
        map->py[to] = src.position.y;
        map->pz[to] = src.position.z;
        map->normal[to] = src.normal;
        map->texel[to] = uint32_t(i % size_t(width)) | uint32_t(i / size_t(width)) << 16;
    }
    owner = {};
    entries = {};
    cellIds = {};

    // Normal cone per cell, so strokes skip cells that face away from them as a whole.
    map->ComputeCones(pool);

    // Triangles per cell they overlap (by their bounds), for hiding what lies behind them.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // cell, triangle
    map->triangles.reserve(tris.size());
    map->triangleNormals.reserve(tris.size() / 3);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Vec3 p0 = mesh.vertices[tris[t]], p1 = mesh.vertices[tris[t + 1]],
             p2 = mesh.vertices[tris[t + 2]];
        uint32_t id = uint32_t(map->triangles.size() / 3);
        map->triangles.insert(map->triangles.end(), {p0, p1, p2});
        Vec3 tn = haveNormals ? mesh.normals[tris[t]] + mesh.normals[tris[t + 1]] +
                                    mesh.normals[tris[t + 2]]
                              : glm::cross(p1 - p0, p2 - p0);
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
    map->cellTriStart.assign(size_t(cells) + 1, 0);
    for (auto& [c, t] : pairs) ++map->cellTriStart[c + 1];
    for (int c = 0; c < cells; ++c) map->cellTriStart[c + 1] += map->cellTriStart[c];
    map->cellTris.resize(pairs.size());
    fill.assign(map->cellTriStart.begin(), map->cellTriStart.end() - 1);
    for (auto& [c, t] : pairs) map->cellTris[fill[c]++] = t;
    return map;
}

}  // namespace vorn
