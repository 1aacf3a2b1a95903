/*
 * Projects a decal picture onto mesh surfaces by visiting texels whose local positions are known,
 * and blends it into the materials' textures. Paint and Restore both lead to Stroke, which checks
 * the input, collects the material slots and, for each, gets the texture from PaintedTexture and
 * the texel map from MapFor before Run writes pixels. PaintedTexture has to come before the pixels
 * are edited, because it takes the copy that Restore later reads. Run picks grid cells, fills a
 * depth grid from their triangles, then tests and blends single texels. Its work buffers are
 * members reused between strokes, so one painter can run only one stroke at a time.
 */
#include "platform/decals/DecalPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderRegistry.h"
#include "engine/render/Texture2D.h"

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

struct Sample {
    float r, g, b, a;
};

// Bilinear, clamped to the picture's edge; s and t in 0..1 (t = 0 is the bottom row).
Sample Bilinear(const Color32* px, int w, int h, float s, float t) {
    // Texel centres lie at half steps, hence the shift by 0.5. With w = 4, s = 0.5 gives x = 1.5,
    // an even mix of texels 1 and 2; s = 0 gives -0.5, which is clamped to texel 0 alone.
    float x = std::clamp(s * w - 0.5f, 0.f, float(w - 1));
    float y = std::clamp(t * h - 0.5f, 0.f, float(h - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    float fx = x - x0, fy = y - y0;
    const Color32 &a = px[size_t(y0) * w + x0], &b = px[size_t(y0) * w + x1],
                  &c = px[size_t(y1) * w + x0], &d = px[size_t(y1) * w + x1];
    float wa = (1 - fx) * (1 - fy), wb = fx * (1 - fy), wc = (1 - fx) * fy, wd = fx * fy;
    constexpr float k = 1.f / 255.f;
    return {(a.r * wa + b.r * wb + c.r * wc + d.r * wd) * k,
            (a.g * wa + b.g * wb + c.g * wc + d.g * wd) * k,
            (a.b * wa + b.b * wb + c.b * wc + d.b * wd) * k,
            (a.a * wa + b.a * wb + c.a * wc + d.a * wd) * k};
}

// Adding 0.5 rounds to nearest where the cast alone would cut off: 0.5 becomes 128. Clamping first
// keeps the value within a byte.
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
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
        // The key holds a bare address, which a new mesh may get after the old one is gone. Only a
        // live weak pointer to this very mesh, with an unchanged version, proves that the entry
        // still fits.
        auto held = it->second.mesh.lock();
        if (held == mesh && it->second.version == mesh->version()) return it->second.map;
        maps.erase(it);
    }
    // Drop maps of meshes that are gone before adding one.
    std::erase_if(maps, [](const auto& e) { return e.second.mesh.expired(); });
    MapEntry entry{mesh, mesh->version(), TexelMap::Bake(*mesh, submesh, width, height)};
    // Taken before entry is moved from. A failed bake is not stored, so the next call tries again.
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

// Both buffers are indexed by the map's texel index alone, so they must have the map's width and
// height. The stroke works in the mesh's local space: the spot's axes are brought there once,
// instead of moving each texel to world space.
void DecalPainter::Run(const TexelMap& map, const Stamp& stamp, Color32* pixels,
                       const Color32* keptPixels, Stats& out) {
    out = {};
    const float half = HALF_SIZE_FACTOR * stamp.options.size;
    // Multiplied on the right, the turn happens about the decal's own z axis before the spot's
    // rotation applies, so the forward axis stays where it was.
    const Quat turn = glm::angleAxis(glm::radians(stamp.options.angle), Vec3(0, 0, 1));
    const Quat q = glm::normalize(stamp.rotation) * turn;
    const Vec3 right = q * Vec3(1, 0, 0), up = q * Vec3(0, 1, 0), fwd = q * Vec3(0, 0, 1);

    // Projections as affine functions of the local position: u, v in -1..1 inside the footprint
    // (a negative size mirrors u), d the distance along the forward axis in world units.
    const glm::mat3 L(stamp.localToWorld);
    const Vec3 t(stamp.localToWorld[3]);
    // Since dot(L * p + t - position, right) equals dot(p, transpose(L) * right) plus a constant,
    // each projection costs one dot product and one addition. With no transform and size 1, half
    // is 0.3 and a point 0.15 along right has u = 0.5. Size -1 gives u = -0.5, while v uses the
    // absolute value and does not flip.
    const Vec3 au = glm::transpose(L) * right / half, av = glm::transpose(L) * up / std::abs(half);
    const Vec3 ad = glm::transpose(L) * fwd;
    const float bu = glm::dot(t - stamp.position, right) / half;
    const float bv = glm::dot(t - stamp.position, up) / std::abs(half);
    const float bd = glm::dot(t - stamp.position, fwd);
    // Facing: the local normal against the forward axis brought into local space.
    Vec3 nf = glm::inverse(L) * fwd;
    // World normals come from the inverse transpose of L, and dotting one with fwd equals dotting
    // the local normal with inverse(L) * fwd. The sign of the facing is therefore right under
    // non-uniform scale as well. The fallback avoids normalizing a zero vector.
    nf = glm::length(nf) > 0.f ? glm::normalize(nf) : Vec3(0, 0, 1);

    // Cells the footprint's prism crosses and that hold texels facing the spot: blocks of cells
    // first, then the cells of the blocks that pass.
    cells.clear();
    // The length of au is the most u can change per local unit. A sphere of radius r can reach the
    // footprint only if its centre has |u| of at most 1 + r * lau, so the tests below may keep too
    // much but do not drop a cell that matters. With lau = 3.33 and r = 0.03 the limit is 1.1.
    const float lau = glm::length(au), lav = glm::length(av);
    const float cellRadius = 0.5f * glm::length(map.cellSize);
    // The angle that belongs to the facing limit of 0.05 used for single texels below, about 1.52
    // radians; the two must change together.
    const float facingLimit = std::acos(0.05f);
    // Rounded up, so leftover cells form a smaller last block. Its radius is still taken as a full
    // block's, which only makes the test more generous.
    const glm::ivec3 blocks = (map.dims + (TexelMap::BLOCK - 1)) / TexelMap::BLOCK;
    const float blockRadius = cellRadius * TexelMap::BLOCK;
    for (int bz = 0; bz < blocks.z; ++bz)
        for (int by = 0; by < blocks.y; ++by)
            for (int bx = 0; bx < blocks.x; ++bx) {
                glm::ivec3 lo = glm::ivec3(bx, by, bz) * TexelMap::BLOCK;
                glm::ivec3 hi = glm::min(lo + TexelMap::BLOCK, map.dims);
                Vec3 centre = map.bounds.min + Vec3(lo + hi) * 0.5f * map.cellSize;
                float u = glm::dot(centre, au) + bu, v = glm::dot(centre, av) + bv;
                if (std::abs(u) > 1.f + blockRadius * lau || std::abs(v) > 1.f + blockRadius * lav)
                    continue;
                for (int z = lo.z; z < hi.z; ++z)
                    for (int y = lo.y; y < hi.y; ++y)
                        for (int x = lo.x; x < hi.x; ++x) {
                            int c = x + map.dims.x * (y + map.dims.y * z);
                            // cellStart holds running offsets: the texels of cell c lie from entry
                            // c up to entry c + 1, and equal offsets mean an empty cell.
                            if (map.cellStart[c] == map.cellStart[c + 1]) continue;
                            const Vec4& cone = map.cones[size_t(c)];
                            // The angle between the cone's axis and the direction back to the
                            // spot; the clamp keeps rounding from pushing acos out of its domain.
                            // Taking off the cone's spread leaves the best angle any normal in it
                            // can have: 1.8 with a spread of 0.4 gives 1.4, below 1.52, so the
                            // cell stays.
                            float toward =
                                std::acos(std::clamp(-glm::dot(Vec3(cone), nf), -1.f, 1.f));
                            if (toward - cone.w >= facingLimit) continue;
                            Vec3 cc = map.CellCentre(c);
                            float cu = glm::dot(cc, au) + bu, cv = glm::dot(cc, av) + bv;
                            if (std::abs(cu) <= 1.f + cellRadius * lau &&
                                std::abs(cv) <= 1.f + cellRadius * lav)
                                cells.push_back(uint32_t(c));
                        }
            }
    if (cells.empty()) return;

    // Depth grid over the footprint from the triangles of those cells: the nearest surface.
    constexpr int G = DEPTH_GRID;
    // Infinity marks grid cells that no triangle covers; nothing counts as hidden there.
    depth.assign(size_t(G) * G, std::numeric_limits<float>::infinity());
    const size_t triCount = map.triangles.size() / 3;
    // The marks are shared by all maps. That works because each run that gets here has a new
    // strokeId, so marks left by another mesh do not match; new entries start at 0, which is not
    // used as an id.
    if (triangleSeen.size() < triCount) triangleSeen.resize(triCount, 0);
    // When the counter wraps, old marks could equal coming ids, so they are cleared and counting
    // restarts at 1.
    if (++strokeId == 0) std::fill(triangleSeen.begin(), triangleSeen.end(), 0), strokeId = 1;
    for (uint32_t c : cells) {
        for (uint32_t k = map.cellTriStart[c]; k < map.cellTriStart[c + 1]; ++k) {
            uint32_t tri = map.cellTris[k];
            // A triangle can be listed in several cells; the mark lets it be drawn only once per
            // stroke.
            if (triangleSeen[tri] == strokeId) continue;
            triangleSeen[tri] = strokeId;
            // Faces turned away never come first along the view of a closed body.
            if (glm::dot(map.triangleNormals[tri], nf) > 0.05f) continue;
            float gx[3], gy[3], gd[3];
            for (int i = 0; i < 3; ++i) {
                const Vec3& p = map.triangles[size_t(tri) * 3 + i];
                // Maps -1..1 to 0..G, so the middle of the footprint, u = 0, falls at 32.
                gx[i] = (glm::dot(p, au) + bu + 1.f) * 0.5f * G;
                gy[i] = (glm::dot(p, av) + bv + 1.f) * 0.5f * G;
                gd[i] = glm::dot(p, ad) + bd;
            }
            bool covered = false;
            // The projection is orthographic, so depth is linear across a triangle and weighting
            // the corner depths is exact. Taking the minimum makes the order of triangles
            // irrelevant.
            ForEachCovered(gx, gy, G, G, [&](int x, int y, float w0, float w1, float w2) {
                float& slot = depth[size_t(y) * G + x];
                slot = std::min(slot, gd[0] * w0 + gd[1] * w1 + gd[2] * w2);
                covered = true;
            });
            if (!covered) {
                // Thinner than a grid cell (or seen edge on): it still hides its own cell.
                int cx = int((gx[0] + gx[1] + gx[2]) / 3.f),
                    cy = int((gy[0] + gy[1] + gy[2]) / 3.f);
                if (cx >= 0 && cy >= 0 && cx < G && cy < G) {
                    float& slot = depth[size_t(cy) * G + cx];
                    slot = std::min(slot, std::min({gd[0], gd[1], gd[2]}));
                }
            }
        }
    }

    const Texture2D& decal = *stamp.decal;
    const Color32* dpx = decal.GetPixels32().data();
    const int dw = decal.width(), dh = decal.height();
    const Color tint = stamp.options.color;
    const float strength = std::clamp(stamp.options.alpha, 0.f, 1.f);
    // Half the diagonal of a grid cell in world units, 0.7072 being about half the root of two.
    // For size 1: 0.6 / 64 * 0.7072, about 0.0066.
    const float cellHalfDiag = std::abs(half) * 2.f / G * 0.7072f;
    // Starts as an inverted rectangle; maxX still at -1 after the loop means that no texel
    // changed.
    int minX = map.width, minY = map.height, maxX = -1, maxY = -1;
    for (uint32_t c : cells) {
        for (uint32_t k = map.cellStart[c]; k < map.cellStart[c + 1]; ++k) {
            const TexelMap::Texel& tx = map.texels[k];
            ++out.texelsVisited;
            float u = glm::dot(tx.position, au) + bu;
            if (u < -1.f || u > 1.f) continue;
            float v = glm::dot(tx.position, av) + bv;
            if (v < -1.f || v > 1.f) continue;
            // The stored normal components are scaled by 127, which the last factor undoes.
            float facing =
                -(tx.normal[0] * nf.x + tx.normal[1] * nf.y + tx.normal[2] * nf.z) * (1.f / 127.f);
            if (facing <= 0.05f) continue;
            float d = glm::dot(tx.position, ad) + bd;
            // The texel lies behind the spot, against its forward axis.
            if (d < 0.f) continue;
            // u = 1 would give index 64, one past the grid, so it is pulled back to 63.
            int gxi = std::min(G - 1, int((u + 1.f) * 0.5f * G));
            int gyi = std::min(G - 1, int((v + 1.f) * 0.5f * G));
            const float nearest = depth[size_t(gyi) * G + gxi];
            // The grid stores one depth per cell, yet a tilted surface spans a range within it, so
            // a texel could seem hidden by its own triangle. The slope is the tangent of the tilt:
            // facing 0.8 gives 0.75, which for size 1 allows about 0.0125 in all. It is worked out
            // only for texels that fail the cheaper fixed margin.
            if (d > nearest + 0.005f) {
                // Behind the nearest surface by more than its own slope across a grid cell.
                float slope = std::sqrt(std::max(0.f, 1.f - facing * facing)) / facing;
                if (d > nearest + 1.5f * cellHalfDiag * slope + 0.005f) continue;
            }
            // Fade out towards grazing angles rather than smear the picture along them.
            float fade = std::clamp((facing - 0.05f) * 5.f, 0.f, 1.f);
            Sample s = Bilinear(dpx, dw, dh, (u + 1.f) * 0.5f, (v + 1.f) * 0.5f);
            Color32& dst = pixels[tx.index];
            Color32 before = dst;
            if (stamp.restore) {
                // Only the decal's alpha shapes a restore; its colours and the tint play no part.
                // Full weight copies the kept texel outright, so it comes back exactly.
                float w = s.a * strength * fade;
                if (w <= 0.f) continue;
                Color32 orig = keptPixels ? keptPixels[tx.index] : Color32{};
                dst = w >= 1.f ? orig : Color32::Lerp(dst, orig, w);
            } else {
                float a = s.a * tint.a * strength * fade;
                if (a <= 0.f) continue;
                constexpr float k = 1.f / 255.f;
                // Blends the decal over the texel with colours not premultiplied by alpha, so both
                // shares are divided by the resulting alpha and add up to 1. With a = 0.5 an
                // opaque texel is mixed half and half, while a fully transparent one takes the
                // decal's colour unmixed at alpha 0.5. outA cannot be zero, because a is above
                // zero here.
                float da = dst.a * k, outA = a + da * (1.f - a);
                float keep = da * (1.f - a) / outA;
                float add = a / outA;
                dst = Color32(Byte(s.r * tint.r * add + dst.r * k * keep),
                              Byte(s.g * tint.g * add + dst.g * k * keep),
                              Byte(s.b * tint.b * add + dst.b * k * keep), Byte(outA));
            }
            // A weak stroke can round back to the same bytes; such texels must not widen the
            // changed rectangle.
            if (dst == before) continue;
            ++out.texelsChanged;
            // Indices run row by row: at width 1024, index 2050 is x = 2, y = 2.
            int x = int(tx.index % uint32_t(map.width)), y = int(tx.index / uint32_t(map.width));
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    // Both bounds are inclusive, hence the + 1: columns 3 to 5 make a width of 3.
    if (maxX >= 0) out.changed = {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace vorn
