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
// lies inside the triangle, with its barycentric weights. Walks each row's covered span only, so
// long thin triangles cost their area, not their bounding box.
template <typename F>
void ForEachCovered(const float (&px)[3], const float (&py)[3], int clipW, int clipH, F&& f) {
    const float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    if (!(std::abs(area) > 1e-12f)) return;
    const float inv = 1.f / area;
    int y0 = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]}))));
    int y1 = std::min(clipH - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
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

class TexelMap {
public:
    // Texels bled past each UV island border: enough for the first mip levels to stay filled.
    static constexpr int BLEED_TEXELS = 4;
    // Cells along the longest side of the mesh's bounds.
    static constexpr int GRID_CELLS = 48;
    // Cells per side of the blocks a stroke tests before their cells.
    static constexpr int BLOCK = 4;

    struct Texel {
        Vec3 position;   // mesh local
        uint32_t index;  // y * width + x
        int8_t normal[3];
        bool bled;  // outside every triangle: a copy of its nearest covered neighbour
        Vec3 Normal() const { return Vec3(normal[0], normal[1], normal[2]) * (1.f / 127.f); }
    };

    // Null (logged) for a mesh without UVs or with an invalid submesh.
    static std::shared_ptr<TexelMap> Bake(const Mesh& mesh, int submesh, int width, int height);

    int width = 0, height = 0;
    Bounds bounds;              // local, slightly padded
    std::vector<Texel> texels;  // sorted by cell
    size_t coveredCount = 0;    // texels inside a triangle (the rest are bled)

    // The grid: cell (x, y, z) is x + dims.x * (y + dims.y * z).
    glm::ivec3 dims{1};
    Vec3 cellSize{1.f};
    std::vector<uint32_t> cellStart;    // texels of cell c: [cellStart[c], cellStart[c + 1])
    std::vector<Vec4> cones;            // per cell: mean normal (xyz), half-angle in radians (w)
    std::vector<Vec3> triangles;        // three local corners per triangle
    std::vector<Vec3> triangleNormals;  // per triangle: the mean of its vertex normals
    std::vector<uint32_t> cellTriStart, cellTris;

    int CellCount() const { return dims.x * dims.y * dims.z; }
    Vec3 CellCentre(int cell) const;
};

}  // namespace vorn
