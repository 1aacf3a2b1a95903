#pragma once
// A light source: the sun (directional), a head lamp (spot) or a lamp (point). Switching a light
// off is disabling the component; intensity 0 keeps it on but dark.
//
// The renderer shades every object with the brightest directional light (the sun) plus the
// strongest spot and point lights that reach it; only the sun casts shadows.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Behaviour<Light> {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;      // spot and point: distance at which the light has faded out
    float spotAngle = 30.f;  // spot: full cone angle, degrees
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.f;
    float shadowBias = 0.05f;
    uint32_t cullingMask = 0xFFFFFFFFu;

    // Running lights of the scene, in scene order.
    static std::vector<Light*> AllLights();
};

}  // namespace vorn
