#pragma once
// Where each texel of a texture lies on a mesh: for every texel a triangle of one submesh covers
// in UV space, its local position and normal; texels just outside the UV islands take the values
// of the nearest covered texel so paint bleeds past the seams. Entries are sorted into a coarse
// grid over the mesh's local bounds, and the mesh's triangles are listed per grid cell too, so a
// stamp visits only the cells its footprint crosses.
//
// Baked once per mesh, submesh and texture size; DecalPainter drops it when the mesh changes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace vorn {

// Calls f(x, y, w0, w1, w2) for every cell centre (x + 0.5, y + 0.5) of the clip rectangle that
// lies inside the triangle, with its barycentric weights; rows rowFrom..rowTo-1 only (all by
// default). Walks each row's covered span only, so long thin triangles cost their area, not
// their bounding box.
template <typename F>
void ForEachCovered(const float (&px)[3], const float (&py)[3], int clipW, int clipH, F&& f,
                    int rowFrom = 0, int rowTo = -1) {
    if (rowTo < 0 || rowTo > clipH) rowTo = clipH;
    const float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    if (!(std::abs(area) > 1e-12f)) return;
    const float inv = 1.f / area;
    int y0 = std::max(rowFrom, int(std::floor(std::min({py[0], py[1], py[2]}))));
    int y1 = std::min(rowTo - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
    int xlo = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]}))));
    int xhi = std::min(clipW - 1, int(std::ceil(std::max({px[0], px[1], px[2]}))));
    // w_i(x, y) = (A_i x + B_i y + C_i) for the edge opposite corner i.
    float A[3], B[3], C[3];
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        A[i] = -(py[k] - py[j]) * inv;
        B[i] = (px[k] - px[j]) * inv;
        C[i] = -(A[i] * px[j] + B[i] * py[j]);
    }
    for (int y = y0; y <= y1; ++y) {
        const float sy = y + 0.5f;
        float lo = float(xlo) + 0.5f, hi = float(xhi) + 0.5f;
        bool empty = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            float rest = B[i] * sy + C[i];  // A x + rest >= 0
            if (A[i] > 0.f)
                lo = std::max(lo, -rest / A[i]);
            else if (A[i] < 0.f)
                hi = std::min(hi, -rest / A[i]);
            else if (rest < 0.f)
                empty = true;
        }
        if (empty || lo > hi) continue;
        int xs = std::max(xlo, int(std::ceil(lo - 0.5f))),
            xe = std::min(xhi, int(std::floor(hi - 0.5f)));
        for (int x = xs; x <= xe; ++x) {
            float sx = x + 0.5f;
            float w0 = A[0] * sx + B[0] * sy + C[0], w1 = A[1] * sx + B[1] * sy + C[1];
            float w2 = 1.f - w0 - w1;
            // The span is solved in floats: keep the exact inside test at its ends.
            if (w0 < 0.f || w1 < 0.f || w2 < 0.f) continue;
            f(x, y, w0, w1, w2);
        }
    }
}

class WorkerPool;

class TexelMap {
public:
    // Texels bled past each UV island border: enough for the first mip levels to stay filled.
    static constexpr int BLEED_TEXELS = 4;
    // Cells along the longest side of the mesh's bounds.
    static constexpr int GRID_CELLS = 48;
    // Cells per side of the blocks a stroke tests before their cells.
    static constexpr int BLOCK = 4;
    // Texels whose normal meets the stroke at a cosine below this are too edge-on to paint.
    static constexpr float MIN_FACING = 0.05f;
    static constexpr int MAX_SIZE = 1 << 15;

    // Null (logged) for a mesh without UVs, an invalid submesh or a size outside 1..MAX_SIZE.
    // With a pool the texture's rows are split between its threads.
    static std::shared_ptr<TexelMap> Bake(const Mesh& mesh, int submesh, int width, int height,
                                          WorkerPool* pool = nullptr);

    int width = 0, height = 0;
    Bounds bounds;  // local, slightly padded

    // One entry per covered or bled texel, sorted by cell, kept as separate arrays so a stroke
    // reads only what each test needs.
    std::vector<float> px, py, pz;  // mesh-local position
    std::vector<uint32_t> normal;   // signed bytes x, y, z (x lowest), unit normal * 127
    std::vector<uint32_t> texel;    // x | y << 16
    size_t coveredCount = 0;        // texels inside a triangle (the rest are bled)
    size_t size() const { return px.size(); }
    Vec3 Position(size_t e) const { return {px[e], py[e], pz[e]}; }
    Vec3 Normal(size_t e) const {
        const uint32_t n = normal[e];
        return Vec3(int8_t(n), int8_t(n >> 8), int8_t(n >> 16)) * (1.f / 127.f);
    }

    // The grid: cell (x, y, z) is x + dims.x * (y + dims.y * z).
    glm::ivec3 dims{1};
    Vec3 cellSize{1.f};
    std::vector<uint32_t> cellStart;  // entries of cell c: [cellStart[c], cellStart[c + 1])
    std::vector<Vec4> cones;          // per cell: mean normal (xyz), half-angle in radians (w)
    // Per cell: a stroke whose reversed forward axis meets the cone's axis at a cosine at or
    // below this finds no texel there facing it by MIN_FACING (-2: never skipped).
    std::vector<float> coneSkip;
    std::vector<Vec3> cellMin, cellMax;  // per cell: the bounds of its entries' positions
    std::vector<Vec3> triangles;         // three local corners per triangle
    std::vector<Vec3> triangleNormals;   // per triangle: the mean of its vertex normals
    std::vector<uint32_t> cellTriStart, cellTris;

    int CellCount() const { return dims.x * dims.y * dims.z; }
    Vec3 CellCentre(int cell) const;
    // Normal cones and their skip limits, and the bounds, from the entries of each cell.
    void ComputeCones(WorkerPool* pool = nullptr);
    // The same entries and triangles as one cell over the whole bounds: a stroke then visits
    // every texel, which is what the grid's culling is checked and measured against.
    TexelMap OneCell() const;
};

}  // namespace vorn
