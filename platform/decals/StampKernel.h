#pragma once
// The per-texel part of a decal stamp, for DecalPainter: the texel-map entries of a run of cells
// projected, tested against the depth grid, sampled and blended in loops with no branch in them,
// which the compiler turns into vector code. Built for every x86-64 and again for AVX2.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "engine/Math.h"
#include "platform/decals/DecalPainter.h"

namespace vorn {

// What one job of a split stroke counted.
struct DecalPainter::Partial {
    size_t visited = 0, changed = 0;
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
};

namespace stamp {

using Partial = DecalPainter::Partial;

// What every texel of one stroke is tested and blended with.
struct StrokeFrame {
    Vec3 au, av, ad;  // u, v, depth as affine functions of the local position
    float bu, bv, bd;
    Vec3 nf;  // the forward axis in local space, normalised
    const float* depth;
    float cellHalfDiag;
    const uint32_t* decal;  // Color32 as little-endian words: red lowest, alpha highest
    int dw, dh;
    int tint[3];     // 0..256
    float alphaMul;  // tint alpha x strength
    float strength;
    bool restore;
    Color32* pixels;
    const Color32* kept;
    int width;
};

// Keeps the nearer of each grid cell's depth and the triangle's (at the cell centre), over the
// cells whose centres the triangle covers; false when it covers none. The depth is a plane over
// the grid, so each row's span is one linear run the compiler turns into vector code.
bool RasterDepth(const float (&gx)[3], const float (&gy)[3], const float (&gd)[3], float* depth);

using PaintCellsFn = void (*)(const TexelMap&, const StrokeFrame&, const uint32_t*, size_t, size_t,
                              Partial&);
// The paint or restore kernel, in wide lanes when asked for and the machine has them.
PaintCellsFn ChoosePaintCells(bool wide, bool restore, bool haveKept);
bool MachineHasWideLanes();

}  // namespace stamp
}  // namespace vorn
