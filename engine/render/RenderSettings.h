#pragma once
// A scene's lighting environment: ambient light, fog, the sky material and reflections. Put one
// on a node of the scene; the renderer uses the first running one, or the defaults below when a
// scene has none (Current() then hands out a shared default object).
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

class Cubemap;
class Material;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings : public Behaviour<RenderSettings> {
public:
    Color ambientLight{0.42f, 0.46f, 0.54f, 1.f};
    float ambientIntensity = 1.f;
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.62f, 0.68f, 0.76f, 1.f};
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;  // linear fog
    float fogEndDistance = 300.f;
    // Drawn by cameras that clear to the sky; null: a built-in gradient sky.
    std::shared_ptr<Material> skybox;
    float reflectionIntensity = 1.f;
    // What shiny surfaces reflect; null: a plain sky tinted by the ambient light.
    std::shared_ptr<Cubemap> customReflection;

    static RenderSettings& Current();
};

}  // namespace vorn
