#include "engine/desktop/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"

namespace vorn {
namespace {

// Translation affects only the centre. A box with half-size 1 on each axis, turned 45 degrees
// about z, gets 0.707 + 0.707 = 1.414 in x and y, so the result encloses the turned box but is not
// the tightest fit for its contents.
void WorldBounds(const Mat4& m, const Vec3& lmin, const Vec3& lmax, Vec3& wmin, Vec3& wmax) {
    // The box's centre moves with the matrix; its half-size grows by the absolute matrix.
    Vec3 c = (lmin + lmax) * 0.5f, e = (lmax - lmin) * 0.5f;
    Vec3 wc = Vec3(m * Vec4(c, 1.f));
    Vec3 we(0.f);
    for (int i = 0; i < 3; ++i) we += glm::abs(Vec3(m[i])) * e[i];
    wmin = wc - we;
    wmax = wc + we;
}

float Luminance(const Color& c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

void RenderWorld::Clear() {
    items.clear();
    freeIds.clear();
    ids.clear();
    grid = SpatialGrid();
    sprites.clear();
}

void RenderWorld::Sync(uint64_t frameNumber) {
    frame = frameNumber;
    SyncLights();
    SyncMeshes();
    SyncSprites();
}

void RenderWorld::SyncLights() {
    sun = nullptr;
    float best = -1.f;
    localLights.clear();
    for (Light* l : Light::AllLights()) {
        if (l->type == LightType::Directional) {
            float s = l->intensity * Luminance(l->color);
            if (s > best) {
                best = s;
                sun = l;
            }
            continue;
        }
        if (l->intensity <= 0.f || l->range <= 0.f) continue;
        LocalLight ll;
        ll.position = l->node()->position();
        ll.direction = glm::normalize(l->node()->forward());
        ll.color = Color(l->color.r * l->intensity, l->color.g * l->intensity,
                         l->color.b * l->intensity, 1.f);
        ll.range = l->range;
        ll.cullingMask = l->cullingMask;
        if (l->type == LightType::Spot) {
            float half = glm::radians(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f);
            ll.cosOuter = std::cos(half);
            float cosInner = std::cos(half * 0.75f);
            ll.invCosSpan = 1.f / std::max(cosInner - ll.cosOuter, 1e-4f);
        }
        localLights.push_back(ll);
    }
    MergeTwinSpots();
    if (sun) {
        sunDir = -glm::normalize(sun->node()->forward());
        sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    } else {
        sunDir = glm::normalize(Vec3(0.3f, 0.85f, 0.4f));
        sunColor = Vec3(0.f);
    }
    RenderSettings& env = RenderSettings::Current();
    Vec3 amb =
        Vec3(env.ambientLight.r, env.ambientLight.g, env.ambientLight.b) * env.ambientIntensity;
    ambientSky = amb;
    ambientGround = amb * 0.55f;
    fog = env.fog ? Vec4(float(int(env.fogMode)), env.fogDensity, env.fogStartDistance,
                         env.fogEndDistance)
                  : Vec4(0.f);
    fogColor = Vec3(env.fogColor.r, env.fogColor.g, env.fogColor.b);
}

void RenderWorld::MergeTwinSpots() {
    // A car's pair of head lamps: two spots side by side, aimed the same way, light nearly the
    // same pool. Lit as one from between them they take one of a surface's few lamp slots
    // instead of two, which leaves room for the street lamp overhead, and cost half as much.
    // The spots go in order along x, so each is compared only with those within reach along x:
    // the cost follows the lamps, not the square of their number.
    constexpr float kNear2 = TWIN_SPOT_DISTANCE * TWIN_SPOT_DISTANCE;
    spotOrder.clear();
    for (uint32_t i = 0; i < localLights.size(); ++i)
        if (localLights[i].cosOuter >= -1.5f) spotOrder.push_back(i);
    if (spotOrder.size() < 2) return;
    std::sort(spotOrder.begin(), spotOrder.end(), [&](uint32_t a, uint32_t b) {
        return localLights[a].position.x < localLights[b].position.x;
    });
    mergedAway.assign(localLights.size(), 0);
    bool merged = false;
    for (size_t k = 0; k < spotOrder.size(); ++k) {
        if (mergedAway[spotOrder[k]]) continue;
        LocalLight& a = localLights[spotOrder[k]];
        const float reachX = a.position.x + TWIN_SPOT_DISTANCE;
        for (size_t m = k + 1; m < spotOrder.size(); ++m) {
            const uint32_t j = spotOrder[m];
            const LocalLight& b = localLights[j];
            if (b.position.x > reachX) break;
            if (mergedAway[j] || b.cullingMask != a.cullingMask) continue;
            const Vec3 d = b.position - a.position;
            if (glm::dot(d, d) > kNear2 || glm::dot(a.direction, b.direction) < 0.995f ||
                std::abs(a.cosOuter - b.cosOuter) > 1e-3f ||
                std::abs(a.range - b.range) > 0.01f * a.range)
                continue;
            a.position = (a.position + b.position) * 0.5f;
            a.direction = glm::normalize(a.direction + b.direction);
            a.color =
                Color(a.color.r + b.color.r, a.color.g + b.color.g, a.color.b + b.color.b, 1.f);
            mergedAway[j] = 1;
            merged = true;
            break;
        }
    }
    if (!merged) return;
    size_t kept = 0;
    for (size_t i = 0; i < localLights.size(); ++i)
        if (!mergedAway[i]) localLights[kept++] = localLights[i];
    localLights.resize(kept);
}

// Needs a non-null mesh and an up-to-date model matrix, since the world bounds are derived from
// both.
void RenderWorld::Refile(uint32_t id) {
    RenderItem& it = items[id];
    WorldBounds(it.model, it.mesh->bounds.min, it.mesh->bounds.max, it.boundsMin, it.boundsMax);
    grid.Insert(id, it.boundsMin, it.boundsMax);
}

void RenderWorld::SyncMeshes() {
    // Finding what moved reads every running renderer's cached world matrix (a lookup for one
    // that did not move); the grid itself changes only for those that did.
    Engine* engine = Engine::Current();
    if (!engine) return;
    for (MeshRenderer* r : engine->Running<MeshRenderer>()) {
        // A renderer skipped here keeps its old stamp, so the loop at the end drops its record.
        if (!r->IsRunning() || !r->mesh || r->materialCount() == 0) continue;
        auto [at, added] = ids.try_emplace(r, 0u);
        if (added) {
            if (!freeIds.empty()) {
                at->second = freeIds.back();
                freeIds.pop_back();
            } else {
                at->second = uint32_t(items.size());
                items.emplace_back();
            }
            items[at->second] = RenderItem{};
        }
        const uint32_t id = at->second;
        // Taken after emplace_back, which may move the array and would leave an earlier reference
        // dangling.
        RenderItem& it = items[id];
        it.renderer = r;
        it.node = r->node();
        it.seenFrame = frame;
        bool refile = added;
        // The version catches a mesh edited in place, which the pointer alone would miss. A null
        // mesh makes an undrawable one be tried again at each Sync.
        if (it.meshSource != r->mesh.get() || it.meshVersion != r->mesh->version() || !it.mesh) {
            it.meshSource = r->mesh.get();
            it.meshVersion = r->mesh->version();
            it.mesh = gpu.Mesh(r->mesh);
            // The record keeps its id while it has nothing to draw, but leaves the grid so that
            // queries do not visit it.
            if (!it.mesh || it.mesh->submeshes.empty()) {
                it.mesh = nullptr;
                grid.Remove(id);
                continue;
            }
            refile = true;
        }
        if (!it.mesh) continue;
        Mat4 m = it.node->localToWorld();
        if (m != it.model) {
            it.model = m;
            refile = true;
        }
        it.layer = it.node->layer;
        if (refile) {
            Refile(id);
            it.movedFrame = frame;
        }
    }
    // Renderers that stopped running or are gone.
    for (uint32_t id = 0; id < items.size(); ++id) {
        RenderItem& it = items[id];
        // Free slots have a null renderer. Skipping them keeps an id from entering freeIds twice.
        if (!it.renderer || it.seenFrame == frame) continue;
        grid.Remove(id);
        // The renderer may already be destroyed, so its pointer serves only as a key and is not
        // followed.
        ids.erase(it.renderer);
        it = RenderItem{};
        freeIds.push_back(id);
    }
}

void RenderWorld::SyncSprites() {
    sprites.clear();
    for (SpriteRenderer* s : Node::FindObjectsOfType<SpriteRenderer>()) {
        if (!s->IsRunning() || !s->sprite || !s->sprite->texture) continue;
        SpriteItem it;
        it.renderer = s;
        it.node = s->node();
        it.model = it.node->localToWorld();
        const Sprite& sp = *s->sprite;
        float w = sp.rect.width / sp.pixelsPerUnit, h = sp.rect.height / sp.pixelsPerUnit;
        // The pivot is a fraction of the sprite's size: 200 pixels at 100 per unit is 2 units, and
        // a pivot of 0.5 spans -1 to 1.
        Vec3 lmin(-sp.pivot.x * w, -sp.pivot.y * h, 0.f),
            lmax((1 - sp.pivot.x) * w, (1 - sp.pivot.y) * h, 0.f);
        WorldBounds(it.model, lmin, lmax, it.boundsMin, it.boundsMax);
        it.center = (it.boundsMin + it.boundsMax) * 0.5f;
        it.layer = it.node->layer;
        it.lightCount = PickLights(it.boundsMin, it.boundsMax, it.layer, it.lights);
        sprites.push_back(it);
    }
}

void RenderWorld::PickLightsFor(RenderItem& item, int pixelMax, const Vec3* lookAt) {
    if (item.lightFrame == frame) return;
    item.lightFrame = frame;
    item.lightCount = PickLights(item.boundsMin, item.boundsMax, item.layer, item.lights,
                                 &item.pixelLights, pixelMax, &item.pixelLightCount, lookAt);
}

int RenderWorld::PickLights(const Vec3& bmin, const Vec3& bmax, int layer, LightPicks& out,
                            LightPicks* strongest, int pixelMax, int* strongestCount,
                            const Vec3* lookAt) const {
    std::array<float, MAX_LOCAL_LIGHTS> scores{};
    int n = 0;
    Vec3 center = (bmin + bmax) * 0.5f;
    // Lamps rank by their distance to the part of the item the view looks at: on a street
    // chunk a hundred metres across, the lamps by the car, not those by the chunk's middle.
    const Vec3 focus = lookAt ? glm::clamp(*lookAt, bmin, bmax) : center;
    const float radius = glm::length(bmax - bmin) * 0.5f;
    for (int i = 0; i < int(localLights.size()); ++i) {
        const LocalLight& l = localLights[size_t(i)];
        if (!(l.cullingMask & (1u << (layer & 31)))) continue;
        Vec3 d = glm::clamp(l.position, bmin, bmax) - l.position;
        if (glm::dot(d, d) > l.range * l.range) continue;
        Vec3 dc = center - l.position;
        float cone = 1.f;
        if (l.cosOuter > -1.5f) {
            // A spot lamp lights nothing outside its cone: the item's sphere must reach into
            // it (its signed distance to the cone's side is below the radius).
            const float along = glm::dot(dc, l.direction);
            const float across = std::sqrt(std::max(glm::dot(dc, dc) - along * along, 0.f));
            const float sinOuter = std::sqrt(std::max(1.f - l.cosOuter * l.cosOuter, 0.f));
            if (across * l.cosOuter - along * sinOuter > radius) continue;
            // How much of the cone meets the item, judged at its middle and at the point of it
            // nearest the lamp's axis: a car's own head lamps reach its bumper but light the
            // road ahead, not its paint, and so rank below a street lamp over it.
            auto inCone = [&](const Vec3& p) {
                const Vec3 to = p - l.position;
                const float len = glm::length(to);
                const float c = len > 1e-4f ? glm::dot(to, l.direction) / len : 1.f;
                return std::clamp((c - l.cosOuter) * l.invCosSpan, 0.f, 1.f);
            };
            const Vec3 onAxis =
                glm::clamp(l.position + l.direction * std::max(along, 0.f), bmin, bmax);
            cone = 0.05f + 0.95f * std::max(inCone(center), inCone(onAxis));
        }
        const Vec3 df = focus - l.position;
        float score = Luminance(l.color) * cone / (1.f + glm::dot(df, df));
        if (n < MAX_LOCAL_LIGHTS) {
            out[size_t(n)] = i;
            scores[size_t(n++)] = score;
        } else {
            auto weakest = std::min_element(scores.begin(), scores.end());
            if (*weakest < score) {
                out[size_t(weakest - scores.begin())] = i;
                *weakest = score;
            }
        }
    }
    if (strongest) {
        std::array<int, MAX_LOCAL_LIGHTS> order{};
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
        std::sort(order.begin(), order.begin() + n,
                  [&](int a, int b) { return scores[size_t(a)] > scores[size_t(b)]; });
        const int k = std::clamp(pixelMax, 0, n);
        for (int i = 0; i < k; ++i) (*strongest)[size_t(i)] = out[size_t(order[size_t(i)])];
        std::sort(strongest->begin(), strongest->begin() + k);
        if (strongestCount) *strongestCount = k;
    }
    // In a fixed order, so draws lit by the same lamps share one batch.
    std::sort(out.begin(), out.begin() + n);
    return n;
}

}  // namespace vorn
