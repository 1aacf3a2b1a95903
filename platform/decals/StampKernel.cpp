#include "platform/decals/StampKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorn {
namespace stamp {
namespace {

inline uint64_t Pair(const uint32_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// a + (b - a) * w / 256 for each byte of two packed colours, w in 0..256; exact where a == b.
inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rbA = a & 0x00ff00ffu, rbB = b & 0x00ff00ffu;
    const uint32_t agA = (a >> 8) & 0x00ff00ffu, agB = (b >> 8) & 0x00ff00ffu;
    const uint32_t rb = ((rbA * (256 - w) + rbB * w) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (agA * (256 - w) + agB * w) & 0xff00ff00u;
    return rb | ag;
}

// True when every texel of the cell fails the hidden test below, judged from the cell's bounds
// and normal cone: its nearest point lies behind the farthest of the nearest surfaces over the
// grid cells it covers by more than the test lets through at the cell's most grazing facing.
// Such cells (the floor under the roof, the inside of a wheel arch) are not visited. The margins
// keep the judgement on the safe side of the per-texel test's rounding.
bool CellHidden(const TexelMap& map, const StrokeFrame& f, uint32_t c, float reach2) {
    constexpr int G = DecalPainter::DEPTH_GRID;
    const Vec3 lo = map.cellMin[c], hi = map.cellMax[c];
    const Vec3 mid = (lo + hi) * 0.5f, ext = (hi - lo) * 0.5f;
    const float nearest = glm::dot(mid, f.ad) + f.bd - glm::dot(ext, glm::abs(f.ad));
    const float uc = glm::dot(mid, f.au) + f.bu, ue = glm::dot(ext, glm::abs(f.au));
    const float vc = glm::dot(mid, f.av) + f.bv, ve = glm::dot(ext, glm::abs(f.av));
    const float halfG = 0.5f * float(G), lastG = float(G - 1);
    auto slot = [&](float t) { return int(std::min(lastG, std::max(0.f, (t + 1.f) * halfG))); };
    const int x0 = slot(uc - ue), x1 = slot(uc + ue), y0 = slot(vc - ve), y1 = slot(vc + ve);
    float farthest = -std::numeric_limits<float>::infinity();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) farthest = std::max(farthest, f.depth[y * G + x]);
    // Grid cells no surface covers hold infinity: nothing there hides anything.
    const float behind = nearest - farthest - 0.005f - 1e-3f;
    if (!(behind > 0.f) || !std::isfinite(farthest)) return false;
    const Vec4 cone = map.cones[c];
    const float toAxis = std::acos(std::clamp(-glm::dot(Vec3(cone), f.nf), -1.f, 1.f));
    const float widest = toAxis + cone.w + 0.01f;
    // Texels at or below the facing limit fail anyway; the rest face the stroke at least this.
    const float facing =
        std::max(widest < 1.5707963f ? std::cos(widest) : 0.f, TexelMap::MIN_FACING) - 1e-3f;
    return behind * behind * facing * facing > 1.01f * reach2 * (1.f - facing * facing);
}

// The entries of cells [from, to) of the list: the per-texel part of a stroke. The entries go in
// chunks, each through a few loops with no branch in them, so the compiler turns every one into
// vector code (reading the depth grid, the picture and the pixels by index as gathers): project
// and test, look up the depth grid, sample and blend. Texels that fail a test keep their pixel,
// which is written back as it was: each texel belongs to one entry, one cell and so one job, so
// no other thread writes it. Everything is read into locals first and pixels are whole words, so
// the compiler need not reload the stroke's values after every store.
template <bool Restore, bool HaveKept>
[[gnu::always_inline]] inline void PaintCellsBody(const TexelMap& map, const StrokeFrame& f,
                                                  const uint32_t* cells, size_t from, size_t to,
                                                  Partial& out) {
    constexpr int G = DecalPainter::DEPTH_GRID;
    const float* const px = map.px.data();
    const float* const py = map.py.data();
    const float* const pz = map.pz.data();
    const uint32_t* const normals = map.normal.data();
    const uint32_t* const texels = map.texel.data();
    const uint32_t* const cellStart = map.cellStart.data();
    const float* const depth = f.depth;
    const uint32_t* const decal = f.decal;
    uint32_t* const pixels = reinterpret_cast<uint32_t*>(f.pixels);
    const uint32_t* const kept = reinterpret_cast<const uint32_t*>(f.kept);
    const int32_t width = f.width;
    const int32_t dw = f.dw, dh = f.dh;
    const float aux = f.au.x, auy = f.au.y, auz = f.au.z, bu = f.bu;
    const float avx = f.av.x, avy = f.av.y, avz = f.av.z, bv = f.bv;
    const float adx = f.ad.x, ady = f.ad.y, adz = f.ad.z, bd = f.bd;
    const float nfx = f.nf.x * (-1.f / 127.f), nfy = f.nf.y * (-1.f / 127.f),
                nfz = f.nf.z * (-1.f / 127.f);
    const float sx = 0.5f * float(dw), sy = 0.5f * float(dh);
    const float maxX = float(dw - 1), maxY = float(dh - 1);
    const float reach2 = (1.5f * f.cellHalfDiag) * (1.5f * f.cellHalfDiag);
    const float alphaMul = f.alphaMul, strength = f.strength;
    const int32_t tr = f.tint[0], tg = f.tint[1], tb = f.tint[2];
    size_t visited = 0;
    int32_t changed = 0;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxTX = -1, maxTY = -1;
    constexpr uint32_t CHUNK = 256;
    alignas(32) float cd[CHUNK], cf[CHUNK], cfade[CHUNK], cnear[CHUNK];
    alignas(32) int32_t pass[CHUNK], cslot[CHUNK], cix[CHUNK], ciy[CHUNK];
    alignas(32) int32_t cpixel[CHUNK];
    alignas(32) uint32_t cafter[CHUNK], cbefore[CHUNK], csample[CHUNK], ctinted[CHUNK];
    alignas(32) int32_t calpha[CHUNK];
    // Decal pairs start at most here (see the sampling loop); a one-texel-wide decal reads its
    // single texel twice from a padded copy made by the caller.
    const int32_t pairLast = dw - 2;
    const float halfG = 0.5f * float(G), lastG = float(G - 1);
    size_t ci = from;
    while (ci < to) {
        // Cells next to each other in the list whose entries follow on go as one run, so the
        // vector loops are not cut short at every cell; a hidden cell ends the run.
        uint32_t first = 0, last = 0;
        bool open = false;
        for (; ci < to; ++ci) {
            const uint32_t c = cells[ci];
            if (open && cellStart[c] != last) break;
            if (CellHidden(map, f, c, reach2)) {
                if (!open) continue;
                ++ci;
                break;
            }
            if (!open) first = cellStart[c], open = true;
            last = cellStart[c + 1];
        }
        if (!open) break;
        visited += last - first;
        for (uint32_t k0 = first; k0 < last; k0 += CHUNK) {
            const uint32_t n = std::min(CHUNK, last - k0);
            const float* const qx = px + k0;
            const float* const qy = py + k0;
            const float* const qz = pz + k0;
            const uint32_t* const qn = normals + k0;
            const uint32_t* const qt = texels + k0;
            // In the footprint, facing the stroke and in front of it; the depth-grid slot, the
            // fade and the sample position.
            for (uint32_t i = 0; i < n; ++i) {
                const float x = qx[i], y = qy[i], z = qz[i];
                const float u = x * aux + y * auy + z * auz + bu;
                const float v = x * avx + y * avy + z * avz + bv;
                const float d = x * adx + y * ady + z * adz + bd;
                const int32_t nn = int32_t(qn[i]);
                const float facing = float((nn << 24) >> 24) * nfx + float((nn << 16) >> 24) * nfy +
                                     float((nn << 8) >> 24) * nfz;
                cf[i] = facing, cd[i] = d;
                pass[i] = (u >= -1.f) & (u <= 1.f) & (v >= -1.f) & (v <= 1.f) &
                          (facing > TexelMap::MIN_FACING) & (d >= 0.f);
                // Clamped in floats so entries that fail still index inside the grid.
                const int32_t gxi = int32_t(std::min(lastG, std::max(0.f, (u + 1.f) * halfG)));
                const int32_t gyi = int32_t(std::min(lastG, std::max(0.f, (v + 1.f) * halfG)));
                cslot[i] = gyi * G + gxi;
                // Fade out towards grazing angles rather than smear the picture along them.
                cfade[i] = std::min(1.f, (facing - TexelMap::MIN_FACING) * 5.f);
                // Sample position in 8-bit fixed point, clamped to the picture's edge.
                cix[i] = int32_t(std::min(maxX, std::max(0.f, (u + 1.f) * sx - 0.5f)) * 256.f);
                ciy[i] = int32_t(std::min(maxY, std::max(0.f, (v + 1.f) * sy - 0.5f)) * 256.f);
                const uint32_t at = qt[i];
                cpixel[i] = int32_t(at >> 16) * width + int32_t(at & 0xffffu);
            }
            // The pixels are read after the depth test: ask for their cache lines now (a line
            // holds sixteen texels of a row, and a cell's texels come in runs along rows).
            for (uint32_t i = 0; i < n; i += 4) __builtin_prefetch(pixels + cpixel[i], 1);
            for (uint32_t i = 0; i < n; ++i) cnear[i] = depth[cslot[i]];
            int32_t passes = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const float facing = cf[i];
                const float behind = cd[i] - cnear[i] - 0.005f;
                // Behind the nearest surface by more than its own slope across a grid cell:
                // behind > reach * sqrt(1 - facing^2) / facing, squared to keep it cheap.
                const int32_t hidden = (behind > 0.f) & (behind * behind * facing * facing >
                                                         reach2 * (1.f - facing * facing));
                pass[i] &= hidden ^ 1;
                passes += pass[i];
            }
            if (passes == 0) continue;
            for (uint32_t i = 0; i < n; ++i) cbefore[i] = pixels[cpixel[i]];
            // Bilinear sample: two channels per 32-bit word (red and blue, green and alpha),
            // lerped across then down (exact where the texels are equal). Each
            // row's two texels are read as one 64-bit word: the pair starts at most one before
            // the last column, and a weight of 256 then takes its second texel exactly.
            for (uint32_t i = 0; i < n; ++i) {
                const int32_t ix = cix[i], iy = ciy[i];
                const int32_t x0 = std::min(ix >> 8, pairLast), y0 = iy >> 8;
                const uint32_t wx = uint32_t(ix - (x0 << 8)), wy = uint32_t(iy & 255);
                const int32_t y1 = std::min(y0 + 1, dh - 1);
                const uint64_t top = Pair(decal + (y0 * dw + x0));
                const uint64_t bottom = Pair(decal + (y1 * dw + x0));
                const uint32_t s00 = uint32_t(top), s01 = uint32_t(top >> 32);
                const uint32_t s10 = uint32_t(bottom), s11 = uint32_t(bottom >> 32);
                csample[i] = Lerp2(Lerp2(s00, s01, wx), Lerp2(s10, s11, wx), wy);
            }
            if constexpr (Restore) {
                for (uint32_t i = 0; i < n; ++i) {
                    const uint32_t before = cbefore[i];
                    const int32_t sa = int32_t(csample[i] >> 24);
                    const float w = float(sa) * (1.f / 255.f) * strength * cfade[i];
                    const uint32_t orig = HaveKept ? kept[cpixel[i]] : 0u;
                    const uint32_t part =
                        Lerp2(before, orig, uint32_t(std::min(1.f, std::max(0.f, w)) * 256.f));
                    const uint32_t after = w >= 1.f ? orig : part;
                    cafter[i] = (pass[i] & (sa != 0) & (w > 0.f)) ? after : before;
                }
            } else {
                // Most texels take the tinted sample as it is; the "over" of a part-covered texel
                // runs only for chunks that have any.
                int32_t overs = 0;
                for (uint32_t i = 0; i < n; ++i) {
                    const uint32_t before = cbefore[i], sample = csample[i];
                    const int32_t sa = int32_t(sample >> 24);
                    const int32_t a = int32_t(float(sa) * alphaMul * cfade[i] + 0.5f);
                    const int32_t r = (int32_t(sample & 0xffu) * tr + 128) >> 8;
                    const int32_t g = (int32_t((sample >> 8) & 0xffu) * tg + 128) >> 8;
                    const int32_t b = (int32_t((sample >> 16) & 0xffu) * tb + 128) >> 8;
                    const int32_t da = int32_t(before >> 24);
                    const uint32_t tinted = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
                    const int32_t use = pass[i] & (sa != 0) & (a > 0);
                    const int32_t over = use & (a < 255) & (da != 0);
                    cafter[i] = use ? tinted | uint32_t(std::min(a, 255)) << 24 : before;
                    ctinted[i] = tinted;
                    calpha[i] = over ? a : 0;
                    overs += over;
                }
                if (overs) {
                    for (uint32_t i = 0; i < n; ++i) {
                        const uint32_t before = cbefore[i], tinted = ctinted[i];
                        const int32_t a = calpha[i], da = int32_t(before >> 24);
                        const float fa = float(a) * (1.f / 255.f), fd = float(da) * (1.f / 255.f);
                        const float outA = fa + fd * (1.f - fa);
                        // Lanes that take this have outA >= 1/255; the floor keeps the rest finite.
                        const float divA = std::max(outA, 1e-6f);
                        const float keep = fd * (1.f - fa) / divA, add = fa / divA;
                        auto ch = [&](int shift) {
                            const float src = float(int32_t((tinted >> shift) & 0xffu));
                            const float old = float(int32_t((before >> shift) & 0xffu));
                            return uint32_t(int32_t(std::min(255.f, src * add + old * keep + 0.5f)))
                                   << shift;
                        };
                        const uint32_t blended =
                            ch(0) | ch(8) | ch(16) |
                            uint32_t(int32_t(std::min(255.f, outA * 255.f + 0.5f))) << 24;
                        cafter[i] = a != 0 ? blended : cafter[i];
                    }
                }
            }
            for (uint32_t i = 0; i < n; ++i) pixels[cpixel[i]] = cafter[i];
            // The changed rectangle with masks rather than selects, which keeps it a vector loop.
            for (uint32_t i = 0; i < n; ++i) {
                const int32_t moved = -int32_t(cafter[i] != cbefore[i]);
                const int32_t at = int32_t(qt[i]);
                const int32_t tx = at & 0xffff, ty = at >> 16;
                changed -= moved;
                const int32_t loX = (tx & moved) | (INT32_MAX & ~moved);
                const int32_t loY = (ty & moved) | (INT32_MAX & ~moved);
                const int32_t hiX = (tx & moved) | ~moved, hiY = (ty & moved) | ~moved;
                minX = loX < minX ? loX : minX;
                minY = loY < minY ? loY : minY;
                maxTX = hiX > maxTX ? hiX : maxTX;
                maxTY = hiY > maxTY ? hiY : maxTY;
            }
        }
    }
    out.visited = visited;
    out.changed = size_t(changed);
    out.minX = minX, out.minY = minY, out.maxX = maxTX, out.maxY = maxTY;
}

// The same code built twice: for every x86-64 (four lanes) and for machines with AVX2 (eight
// lanes), chosen once at run time.
template <bool Restore, bool HaveKept>
void PaintCellsBase(const TexelMap& map, const StrokeFrame& f, const uint32_t* cells, size_t from,
                    size_t to, Partial& out) {
    PaintCellsBody<Restore, HaveKept>(map, f, cells, from, to, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORN_WIDE_LANES 1
template <bool Restore, bool HaveKept>
[[gnu::target("avx2")]] void PaintCellsWide(const TexelMap& map, const StrokeFrame& f,
                                            const uint32_t* cells, size_t from, size_t to,
                                            Partial& out) {
    PaintCellsBody<Restore, HaveKept>(map, f, cells, from, to, out);
}
#endif

}  // namespace

// Keeps the nearer of each grid cell's depth and the triangle's (at the cell centre), over the
// cells whose centres the triangle covers; false when it covers none. The depth is a plane over
// the grid, so each row's span is one linear run the compiler turns into vector code.
bool RasterDepth(const float (&gx)[3], const float (&gy)[3], const float (&gd)[3], float* depth) {
    constexpr int G = DecalPainter::DEPTH_GRID;
    const float area = (gx[1] - gx[0]) * (gy[2] - gy[0]) - (gx[2] - gx[0]) * (gy[1] - gy[0]);
    if (!(std::abs(area) > 1e-12f)) return false;
    const float inv = 1.f / area;
    const int y0 = std::max(0, int(std::floor(std::min({gy[0], gy[1], gy[2]}))));
    const int y1 = std::min(G - 1, int(std::ceil(std::max({gy[0], gy[1], gy[2]}))));
    const int xlo = std::max(0, int(std::floor(std::min({gx[0], gx[1], gx[2]}))));
    const int xhi = std::min(G - 1, int(std::ceil(std::max({gx[0], gx[1], gx[2]}))));
    if (y0 > y1 || xlo > xhi) return false;
    float A[3], B[3], C[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        A[i] = -(gy[k] - gy[j]) * inv;
        B[i] = (gx[k] - gx[j]) * inv;
        C[i] = -(A[i] * gx[j] + B[i] * gy[j]);
    }
    // depth(x, y) = sum of the corner depths weighted by the barycentric weights.
    const float dA = gd[0] * A[0] + gd[1] * A[1] + gd[2] * A[2];
    const float dB = gd[0] * B[0] + gd[1] * B[1] + gd[2] * B[2];
    const float dC = gd[0] * C[0] + gd[1] * C[1] + gd[2] * C[2];
    float negInvA[3];
    for (int i = 0; i < 3; ++i) negInvA[i] = A[i] != 0.f ? -1.f / A[i] : 0.f;
    bool covered = false;
    for (int y = y0; y <= y1; ++y) {
        const float sy = float(y) + 0.5f;
        float lo = float(xlo) + 0.5f, hi = float(xhi) + 0.5f;
        bool empty = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            const float rest = B[i] * sy + C[i];
            if (A[i] > 0.f)
                lo = std::max(lo, rest * negInvA[i]);
            else if (A[i] < 0.f)
                hi = std::min(hi, rest * negInvA[i]);
            else if (rest < 0.f)
                empty = true;
        }
        if (empty || lo > hi) continue;
        const int xs = std::max(xlo, int(std::ceil(lo - 0.5f)));
        const int xe = std::min(xhi, int(std::floor(hi - 0.5f)));
        if (xs > xe) continue;
        covered = true;
        float* row = depth + y * G;
        const float start = dA * (float(xs) + 0.5f) + dB * sy + dC;
        for (int x = xs; x <= xe; ++x) {
            const float d = start + dA * float(x - xs);
            row[x] = d < row[x] ? d : row[x];
        }
    }
    return covered;
}

PaintCellsFn ChoosePaintCells(bool wide, bool restore, bool haveKept) {
#ifdef VORN_WIDE_LANES
    if (wide) {
        if (!restore) return PaintCellsWide<false, false>;
        return haveKept ? PaintCellsWide<true, true> : PaintCellsWide<true, false>;
    }
#else
    (void)wide;
#endif
    if (!restore) return PaintCellsBase<false, false>;
    return haveKept ? PaintCellsBase<true, true> : PaintCellsBase<true, false>;
}

bool MachineHasWideLanes() {
#ifdef VORN_WIDE_LANES
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace stamp
}  // namespace vorn
