#include "platform/decals/DecalPainter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/Texture2D.h"
#include "platform/decals/WorkerPool.h"

namespace vorn {
namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The material's shader declares the texture property, or the material holds it already.
bool HasTextureProperty(const Material& m, const std::string& name) {
    if (m.HasTexture(name)) return true;
    if (const ShaderDefinition* d = ShaderRegistry::Find(m.shader))
        for (const auto& t : d->textures)
            if (t.name == name) return true;
    return false;
}

}  // namespace

DecalPainter& DecalPainter::Get() {
    return Engine::Get().Service<DecalPainter>();
}

bool DecalPainter::Paint(Node* target, const Vec3& position, const Quat& rotation,
                         const Texture2D& decal, const DecalOptions& options) {
    return Stroke(target, position, rotation, decal, options, false);
}

bool DecalPainter::Restore(Node* target, const Vec3& position, const Quat& rotation,
                           const Texture2D& decal, const DecalOptions& options) {
    return Stroke(target, position, rotation, decal, options, true);
}

std::shared_ptr<const TexelMap> DecalPainter::MapFor(const std::shared_ptr<Mesh>& mesh, int submesh,
                                                     int width, int height) {
    if (!mesh) return nullptr;
    MapKey key{mesh.get(), submesh, width, height};
    auto it = maps.find(key);
    if (it != maps.end()) {
        auto held = it->second.mesh.lock();
        if (held == mesh && it->second.version == mesh->version()) return it->second.map;
        maps.erase(it);
    }
    // Drop maps of meshes that are gone before adding one.
    std::erase_if(maps, [](const auto& e) { return e.second.mesh.expired(); });
    MapEntry entry{mesh, mesh->version(), TexelMap::Bake(*mesh, submesh, width, height, Pool())};
    auto map = entry.map;
    if (map) maps.emplace(key, std::move(entry));
    return map;
}

void DecalPainter::Forget(const RenderTexture* texture) {
    kept.erase(texture);
}

std::shared_ptr<RenderTexture> DecalPainter::PaintedTexture(Material& material,
                                                            const std::string& name) {
    auto current = material.GetTexture(name);
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(current)) {
        if (!kept.contains(rt.get())) {
            auto px = rt->ReadPixels();
            kept[rt.get()] = Kept{rt, std::vector<Color32>(px.begin(), px.end())};
        }
        return rt;
    }
    std::erase_if(kept, [](const auto& e) { return e.second.texture.expired(); });
    auto source = std::dynamic_pointer_cast<Texture2D>(current);
    int w = source ? source->width() : DEFAULT_TEXTURE_SIZE;
    int h = source ? source->height() : DEFAULT_TEXTURE_SIZE;
    auto rt = RenderTexture::Create(w, h);
    rt->name = material.name + name;
    rt->wrapMode = TextureWrapMode::Clamp;
    Kept copy{rt, {}};
    if (source) {
        auto px = source->GetPixels32();
        std::copy(px.begin(), px.end(), rt->MutablePixels());
        copy.pixels.assign(px.begin(), px.end());
    }
    kept[rt.get()] = std::move(copy);
    material.SetTexture(name, rt);
    return rt;
}

bool DecalPainter::Stroke(Node* target, const Vec3& position, const Quat& rotation,
                          const Texture2D& decal, const DecalOptions& options, bool restore) {
    stats = {};
    const char* what = restore ? "restore" : "paint";
    if (!target) {
        Log::Error("Decal painter: {} refused: no target", what);
        return false;
    }
    if (decal.width() <= 0 || decal.height() <= 0) {
        Log::Error("Decal painter: {} on {} refused: decal {} has no pixels", what, target->name,
                   decal.name);
        return false;
    }
    if (!Finite(position) || !Finite(rotation) || !std::isfinite(options.size) ||
        !std::isfinite(options.angle) || !std::isfinite(options.alpha) || options.size == 0.f) {
        Log::Error("Decal painter: {} on {} refused: pose or size is not a finite value", what,
                   target->name);
        return false;
    }
    struct Job {
        MeshRenderer* renderer;
        int slot;
        MaterialPtr material;
    };
    std::vector<Job> jobs;
    for (MeshRenderer* r : target->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->mesh) continue;
        int slots = std::min(r->materialCount(), std::max(r->mesh->subMeshCount(), 1));
        for (int i = 0; i < slots; ++i) {
            MaterialPtr m = r->GetSharedMaterial(i);
            if (m && HasTextureProperty(*m, options.textureName)) jobs.push_back({r, i, m});
        }
    }
    if (jobs.empty()) {
        Log::Error("Decal painter: {} on {} refused: no material there has the texture {}", what,
                   target->name, options.textureName);
        return false;
    }
    Stats total;
    for (auto& job : jobs) {
        auto rt = PaintedTexture(*job.material, options.textureName);
        auto map = MapFor(job.renderer->mesh, job.slot, rt->width(), rt->height());
        if (!map) continue;
        const Kept& k = kept[rt.get()];
        Stamp stamp{
            job.renderer->node()->localToWorld(), position, rotation, &decal, options, restore};
        Stats one;
        Run(*map, stamp, rt->EditPixels(), k.pixels.empty() ? nullptr : k.pixels.data(), one);
        if (one.texelsChanged) rt->CommitRegion(one.changed);
        total.texelsVisited += one.texelsVisited;
        total.texelsChanged += one.texelsChanged;
        if (one.texelsChanged) total.changed = one.changed;
    }
    stats = total;
    return true;
}

struct DecalPainter::Partial {
    size_t visited = 0, changed = 0;
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
};

namespace {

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
        // vector loops are not cut short at every cell.
        const uint32_t first = cellStart[cells[ci]];
        uint32_t last = cellStart[cells[ci] + 1];
        for (++ci; ci < to && cellStart[cells[ci]] == last; ++ci) last = cellStart[cells[ci] + 1];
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
                    cafter[i] = pass[i] & (sa != 0) & (w > 0.f) ? after : before;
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

using PaintCellsFn = void (*)(const TexelMap&, const StrokeFrame&, const uint32_t*, size_t, size_t,
                              Partial&);

// The same code built twice: for every x86-64 (four lanes) and for machines with AVX2 (eight
// lanes and gathers), chosen once at run time.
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

}  // namespace

void DecalPainter::SetHelperThreads(int threads) {
    pool = std::make_unique<WorkerPool>(std::clamp(threads, 0, MAX_THREADS));
}

DecalPainter::DecalPainter() : wideLanes(MachineHasWideLanes()) {}
DecalPainter::~DecalPainter() = default;

void DecalPainter::UseWideLanes(bool on) {
    wideLanes = on && MachineHasWideLanes();
}

WorkerPool* DecalPainter::Pool() {
    if (!pool) pool = std::make_unique<WorkerPool>(WorkerPool::DefaultThreads(MAX_THREADS));
    return pool.get();
}

void DecalPainter::Run(const TexelMap& map, const Stamp& stamp, Color32* pixels,
                       const Color32* keptPixels, Stats& out) {
    out = {};
    const float half = HALF_SIZE_FACTOR * stamp.options.size;
    const Quat turn = glm::angleAxis(glm::radians(stamp.options.angle), Vec3(0, 0, 1));
    const Quat q = glm::normalize(stamp.rotation) * turn;
    const Vec3 right = q * Vec3(1, 0, 0), up = q * Vec3(0, 1, 0), fwd = q * Vec3(0, 0, 1);

    // Projections as affine functions of the local position: u, v in -1..1 inside the footprint
    // (a negative size mirrors u), d the distance along the forward axis in world units.
    const glm::mat3 L(stamp.localToWorld);
    const Vec3 t(stamp.localToWorld[3]);
    const Vec3 au = glm::transpose(L) * right / half, av = glm::transpose(L) * up / std::abs(half);
    const Vec3 ad = glm::transpose(L) * fwd;
    const float bu = glm::dot(t - stamp.position, right) / half;
    const float bv = glm::dot(t - stamp.position, up) / std::abs(half);
    const float bd = glm::dot(t - stamp.position, fwd);
    // Facing: the local normal against the forward axis brought into local space.
    Vec3 nf = glm::inverse(L) * fwd;
    nf = glm::length(nf) > 0.f ? glm::normalize(nf) : Vec3(0, 0, 1);

    // Cells the footprint's prism crosses and that hold texels facing the spot: the blocks of
    // cells that pass first, then their cells, in jobs over runs of blocks. A job also rasters the
    // front-facing triangles of its cells into its own depth grid (the nearest surface over the
    // footprint); the grids are merged afterwards, so which job takes a shared triangle does not
    // matter.
    const Vec3 aau = glm::abs(au), aav = glm::abs(av);
    const float lau = glm::length(au), lav = glm::length(av);
    const float cellRadius = 0.5f * glm::length(map.cellSize);
    const glm::ivec3 blocks = (map.dims + (TexelMap::BLOCK - 1)) / TexelMap::BLOCK;
    const float blockRadius = cellRadius * TexelMap::BLOCK;
    const float cellReachU = 1.f + cellRadius * lau, cellReachV = 1.f + cellRadius * lav;
    // Helpers asleep since the last stroke take a while to wake: start them now, so they are
    // up by the time the texels are painted.
    Pool()->Prewake();
    blockList.clear();
    for (int bz = 0; bz < blocks.z; ++bz)
        for (int by = 0; by < blocks.y; ++by)
            for (int bx = 0; bx < blocks.x; ++bx) {
                const glm::ivec3 lo = glm::ivec3(bx, by, bz) * TexelMap::BLOCK;
                const glm::ivec3 hi = glm::min(lo + TexelMap::BLOCK, map.dims);
                const Vec3 centre = map.bounds.min + Vec3(lo + hi) * 0.5f * map.cellSize;
                const float u = glm::dot(centre, au) + bu, v = glm::dot(centre, av) + bv;
                if (std::abs(u) > 1.f + blockRadius * lau || std::abs(v) > 1.f + blockRadius * lav)
                    continue;
                blockList.push_back(glm::ivec3(bx, by, bz));
            }
    if (blockList.empty()) return;

    constexpr int G = DEPTH_GRID;
    constexpr size_t GRID_CELLS = size_t(G) * G;
    const size_t triCount = map.triangles.size() / 3;
    if (triangleSeen.size() < triCount) triangleSeen.resize(triCount, 0);
    if (++strokeId == 0) std::fill(triangleSeen.begin(), triangleSeen.end(), 0), strokeId = 1;
    const uint32_t id = strokeId;
    const int walkJobs = std::clamp(int(blockList.size()), 1, Pool()->threads() + 1);
    if (int(walkParts.size()) < walkJobs) walkParts.resize(size_t(walkJobs));
    auto walk = [&](int j) {
        WalkPart& part = walkParts[size_t(j)];
        part.painted.clear();
        part.grid.assign(GRID_CELLS, std::numeric_limits<float>::infinity());
        part.rowLo = G, part.rowHi = -1;
        float* const grid = part.grid.data();
        const size_t from = blockList.size() * size_t(j) / size_t(walkJobs);
        const size_t to = blockList.size() * size_t(j + 1) / size_t(walkJobs);
        for (size_t b = from; b < to; ++b) {
            const glm::ivec3 lo = blockList[b] * TexelMap::BLOCK;
            const glm::ivec3 hi = glm::min(lo + TexelMap::BLOCK, map.dims);
            for (int z = lo.z; z < hi.z; ++z)
                for (int y = lo.y; y < hi.y; ++y)
                    for (int x = lo.x; x < hi.x; ++x) {
                        const int c = x + map.dims.x * (y + map.dims.y * z);
                        if (map.cellStart[c] == map.cellStart[c + 1]) continue;
                        if (-glm::dot(Vec3(map.cones[size_t(c)]), nf) <= map.coneSkip[size_t(c)])
                            continue;
                        const Vec3 cc =
                            map.bounds.min + (Vec3(x, y, z) + Vec3(0.5f)) * map.cellSize;
                        const float cu = glm::dot(cc, au) + bu, cv = glm::dot(cc, av) + bv;
                        if (std::abs(cu) > cellReachU || std::abs(cv) > cellReachV) continue;
                        // Its own texels are visited only when their bounds reach into the
                        // footprint; its triangles may hide texels of the footprint either way.
                        const Vec3 mid = (map.cellMin[size_t(c)] + map.cellMax[size_t(c)]) * 0.5f;
                        const Vec3 ext = (map.cellMax[size_t(c)] - map.cellMin[size_t(c)]) * 0.5f;
                        if (std::abs(glm::dot(mid, au) + bu) <= 1.f + glm::dot(ext, aau) &&
                            std::abs(glm::dot(mid, av) + bv) <= 1.f + glm::dot(ext, aav))
                            part.painted.push_back(uint32_t(c));
                        for (uint32_t k = map.cellTriStart[c]; k < map.cellTriStart[c + 1]; ++k) {
                            const uint32_t tri = map.cellTris[k];
                            std::atomic_ref<uint32_t> seen(triangleSeen[tri]);
                            if (seen.load(std::memory_order_relaxed) == id ||
                                seen.exchange(id, std::memory_order_relaxed) == id)
                                continue;
                            // Faces turned away never come first along the view of a closed
                            // body.
                            if (glm::dot(map.triangleNormals[tri], nf) > TexelMap::MIN_FACING)
                                continue;
                            float gx[3], gy[3], gd[3];
                            for (int i = 0; i < 3; ++i) {
                                const Vec3& p = map.triangles[size_t(tri) * 3 + i];
                                gx[i] = (glm::dot(p, au) + bu + 1.f) * 0.5f * G;
                                gy[i] = (glm::dot(p, av) + bv + 1.f) * 0.5f * G;
                                gd[i] = glm::dot(p, ad) + bd;
                            }
                            part.rowLo = std::min(
                                part.rowLo,
                                std::max(0, int(std::floor(std::min({gy[0], gy[1], gy[2]})))));
                            part.rowHi = std::max(
                                part.rowHi,
                                std::min(G - 1, int(std::ceil(std::max({gy[0], gy[1], gy[2]})))));
                            if (!RasterDepth(gx, gy, gd, grid)) {
                                // Thinner than a grid cell (or seen edge on): it still hides its
                                // own cell.
                                const int gcx = int((gx[0] + gx[1] + gx[2]) / 3.f),
                                          gcy = int((gy[0] + gy[1] + gy[2]) / 3.f);
                                if (gcx >= 0 && gcy >= 0 && gcx < G && gcy < G) {
                                    float& slot = grid[size_t(gcy) * G + gcx];
                                    slot = std::min(slot, std::min({gd[0], gd[1], gd[2]}));
                                }
                            }
                        }
                    }
        }
    };
    Pool()->Run(walkJobs, walk);
    painted.clear();
    depth.swap(walkParts[0].grid);
    for (int j = 0; j < walkJobs; ++j) {
        const WalkPart& part = walkParts[size_t(j)];
        painted.insert(painted.end(), part.painted.begin(), part.painted.end());
        if (j == 0 || part.rowLo > part.rowHi) continue;
        // Only the rows its triangles reached.
        float* __restrict to = depth.data() + size_t(part.rowLo) * G;
        const float* __restrict from = part.grid.data() + size_t(part.rowLo) * G;
        const size_t count = size_t(part.rowHi - part.rowLo + 1) * G;
        for (size_t i = 0; i < count; ++i) to[i] = from[i] < to[i] ? from[i] : to[i];
    }
    if (painted.empty()) return;

    const Texture2D& decal = *stamp.decal;
    const Color tint = stamp.options.color;
    auto unit256 = [](float v) { return int(std::clamp(v, 0.f, 1.f) * 256.f + 0.5f); };
    // The sampler reads texels in pairs along rows: a one-texel-wide picture goes doubled.
    const uint32_t* picture = reinterpret_cast<const uint32_t*>(decal.GetPixels32().data());
    int pictureWidth = decal.width();
    if (pictureWidth == 1) {
        narrow.resize(size_t(decal.height()) * 2);
        for (int y = 0; y < decal.height(); ++y)
            narrow[size_t(y) * 2] = narrow[size_t(y) * 2 + 1] = picture[y];
        picture = narrow.data();
        pictureWidth = 2;
    }
    StrokeFrame f{au,
                  av,
                  ad,
                  bu,
                  bv,
                  bd,
                  nf,
                  depth.data(),
                  std::abs(half) * 2.f / G * 0.7072f,
                  picture,
                  pictureWidth,
                  decal.height(),
                  {unit256(tint.r), unit256(tint.g), unit256(tint.b)},
                  std::clamp(tint.a, 0.f, 1.f) * std::clamp(stamp.options.alpha, 0.f, 1.f),
                  std::clamp(stamp.options.alpha, 0.f, 1.f),
                  stamp.restore,
                  pixels,
                  keptPixels,
                  map.width};

    // Split the cells into jobs of about JOB_TEXELS entries each; small strokes stay on this
    // thread, where waking helpers would cost more than they save.
    size_t entries = 0;
    for (uint32_t c : painted) entries += map.cellStart[c + 1] - map.cellStart[c];
    jobStarts.clear();
    jobStarts.push_back(0);
    if (entries >= 2 * SPLIT_TEXELS) {
        size_t run = 0;
        for (size_t i = 0; i < painted.size(); ++i) {
            run += map.cellStart[painted[i] + 1] - map.cellStart[painted[i]];
            if (run >= JOB_TEXELS && i + 1 < painted.size()) {
                jobStarts.push_back(uint32_t(i + 1));
                run = 0;
            }
        }
    }
    jobStarts.push_back(uint32_t(painted.size()));
    const int jobs = int(jobStarts.size()) - 1;
    partials.assign(size_t(jobs), Partial{});
    const PaintCellsFn paintCells = ChoosePaintCells(wideLanes, stamp.restore, keptPixels);
    auto job = [&](int j) {
        paintCells(map, f, painted.data(), jobStarts[size_t(j)], jobStarts[size_t(j) + 1],
                   partials[size_t(j)]);
    };
    if (jobs > 1)
        Pool()->Run(jobs, job);
    else
        job(0);

    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    for (const Partial& p : partials) {
        out.texelsVisited += p.visited;
        out.texelsChanged += p.changed;
        minX = std::min(minX, p.minX), maxX = std::max(maxX, p.maxX);
        minY = std::min(minY, p.minY), maxY = std::max(maxY, p.maxY);
    }
    if (maxX >= 0) out.changed = {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace vorn
