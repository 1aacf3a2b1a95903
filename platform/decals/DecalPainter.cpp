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
#include "platform/decals/StampKernel.h"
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

// If the texture is painted again, PaintedTexture takes a new copy of its pixels, so whatever it
// shows by then is what Restore brings back.
void DecalPainter::Forget(const RenderTexture* texture) {
    kept.erase(texture);
}

// Returns the texture to paint into and makes sure kept has an entry for it, which Stroke relies
// on. A RenderTexture already in the property is painted in place and copied on first sight only;
// otherwise a new one is filled from the old picture and set on the material.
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
    // Entries of destroyed textures may still own a whole picture of pixels, so they are dropped
    // before another is added.
    std::erase_if(kept, [](const auto& e) { return e.second.texture.expired(); });
    // Null when the property is empty or holds another kind of texture. The kept pixels then stay
    // empty, which Stroke passes to Run as null.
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
    // Reset before the checks, so after a refused call last() shows zeros rather than the previous
    // stroke.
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
    // A zero size would make Run divide by zero. An alpha outside 0..1 is let through, because Run
    // clamps it.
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
    // All slots are collected before any texture is replaced, so the refusal below leaves every
    // material as it was.
    std::vector<Job> jobs;
    for (MeshRenderer* r : target->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->mesh) continue;
        // The slot number doubles as the submesh number, so materials beyond the last submesh are
        // skipped: three materials on one submesh give one slot. A mesh that reports no submeshes
        // counts as having one.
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
        // When two slots share a material, the second finds the RenderTexture set for the first
        // and its kept entry. Both strokes land in one picture, and the kept copy still predates
        // them.
        auto rt = PaintedTexture(*job.material, options.textureName);
        // The map must be baked at the texture's own size, since its texel indices address the
        // pixel buffer directly.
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
    // True means that the stroke was carried out, not that it hit anything; last().texelsChanged
    // tells that.
    return true;
}

void DecalPainter::SetHelperThreads(int threads) {
    pool = std::make_unique<WorkerPool>(std::clamp(threads, 0, MAX_THREADS));
}

DecalPainter::DecalPainter() : wideLanes(stamp::MachineHasWideLanes()) {}
DecalPainter::~DecalPainter() = default;

void DecalPainter::UseWideLanes(bool on) {
    wideLanes = on && stamp::MachineHasWideLanes();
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
    // The helpers take part when they are awake (a stroke's stamps come back to back) or the
    // stamp is big enough to be worth waking them for; a small stamp finding them asleep is
    // done here alone, as waking them would cost more than its whole work.
    const bool awake = Pool()->Awake();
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
    const bool share = awake || blockList.size() >= WAKE_BLOCKS;
    if (!awake && share) Pool()->Prewake();

    constexpr int G = DEPTH_GRID;
    constexpr size_t GRID_CELLS = size_t(G) * G;
    const size_t triCount = map.triangles.size() / 3;
    if (triangleSeen.size() < triCount) triangleSeen.resize(triCount, 0);
    if (++strokeId == 0) std::fill(triangleSeen.begin(), triangleSeen.end(), 0), strokeId = 1;
    const uint32_t id = strokeId;
    const int walkJobs = share ? std::clamp(int(blockList.size()), 1, Pool()->threads() + 1) : 1;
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
                            if (!stamp::RasterDepth(gx, gy, gd, grid)) {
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
    stamp::StrokeFrame f{au,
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
    if (share && entries >= 2 * SPLIT_TEXELS) {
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
    out.jobs = jobs;
    partials.assign(size_t(jobs), Partial{});
    const stamp::PaintCellsFn paintCells =
        stamp::ChoosePaintCells(wideLanes, stamp.restore, keptPixels);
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
