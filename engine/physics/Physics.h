#pragma once
// Scene queries against the physics world: rays, swept spheres and overlaps, filtered by a mask
// of node layers (bit n = layer n). Triggers are skipped unless asked for.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace vorn {

class Collider;
class Node;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Node* node = nullptr;  // the collider's node
};

struct Physics {
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    // direction need not be normalised; distance is in metres along it.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        RaycastHit& hit, uint32_t layerMask = AllLayers, bool hitTriggers = false);
    // The same, passing through one body (a car's own wheel rays).
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        RaycastHit& hit, uint32_t layerMask, bool hitTriggers,
                        const Rigidbody* ignore);
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                           float maxDistance, RaycastHit& hit, uint32_t layerMask = AllLayers);
    static std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius,
                                                uint32_t layerMask = AllLayers);
};

}  // namespace vorn
