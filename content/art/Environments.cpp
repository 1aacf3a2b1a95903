#include "content/art/Environments.h"

#include <algorithm>
#include <cmath>

namespace vorn::art {
namespace {

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// Soft-edged rectangle on a face of the unit cube around an axis: inside (u, v) extents.
float Panel(float u, float v, float hu, float hv, float soft) {
    return Smooth(hu + soft, hu - soft, std::abs(u)) * Smooth(hv + soft, hv - soft, std::abs(v));
}

}  // namespace

std::shared_ptr<Cubemap> Environments::Studio() {
    static const std::shared_ptr<Cubemap> studio = Cubemap::Paint(64, [](const Vec3& d) {
        const Vec3 wall(0.09f, 0.1f, 0.13f);
        const Vec3 floorCol(0.16f, 0.17f, 0.2f);
        Vec3 c = d.y >= 0.f ? glm::mix(wall * 1.3f, wall, Smooth(0.f, 0.6f, d.y))
                            : glm::mix(wall * 1.2f, floorCol, Smooth(0.f, -0.3f, d.y));
        // The soft box overhead: a big bright panel, brighter towards its middle.
        if (d.y > 0.2f) {
            const float u = d.x / d.y, v = d.z / d.y;
            c += Vec3(1.f, 0.98f, 0.94f) * (Panel(u, v, 1.1f, 1.9f, 0.15f) * 1.1f);
        }
        // A softly lit band round the walls, so flanks and bonnet carry a bright line.
        c += Vec3(0.55f, 0.58f, 0.64f) * (Smooth(0.02f, 0.1f, d.y) * Smooth(0.42f, 0.22f, d.y));
        // Two tall strip lights, left and right of the stand, and a warm one behind.
        for (float side : {-1.f, 1.f}) {
            const float ax = d.x * side;
            if (ax > 0.2f) {
                const float u = d.z / ax, v = d.y / ax;
                c += Vec3(0.85f, 0.9f, 1.f) * (Panel(u - 0.25f, v - 0.15f, 0.07f, 0.55f, 0.03f));
            }
        }
        if (-d.z > 0.2f) {
            const float u = d.x / -d.z, v = d.y / -d.z;
            c += Vec3(1.f, 0.72f, 0.42f) * (0.7f * Panel(u, v - 0.05f, 0.9f, 0.04f, 0.02f));
        }
        return Color(std::min(c.x, 1.f), std::min(c.y, 1.f), std::min(c.z, 1.f), 1.f);
    });
    return studio;
}

}  // namespace vorn::art
