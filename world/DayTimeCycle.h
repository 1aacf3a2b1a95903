#pragma once
// The turning sun, on the sun's node (a directional light). Everything that depends on the
// time of day follows the sun's height h (1 overhead, negative below the horizon): the sun's
// intensity and colour, ambient light, fog, reflections, the water colour, the sky's
// thickness, the glow of EmitRenderer materials and of projected light decals, and the street
// lamps' lights. The sun turns 180 degrees in `dayDuration` seconds while the day factor is
// above 0 and in `nightDuration` at night, so nights pass faster. Q slows it, E speeds it up.
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/render/Material.h"

namespace vorn {

class Light;
class MeshRenderer;

// Colour keys over 0..1, linear in between (clamped outside).
struct ColorGradient {
    std::vector<std::pair<float, Color>> keys;
    Color Evaluate(float t) const;
};

// Value keys over 0..1, linear in between (clamped outside); no keys: 0.
struct FloatCurve {
    std::vector<std::pair<float, float>> keys;
    float Evaluate(float t) const;
};

class DayTimeCycle : public Behaviour<DayTimeCycle> {
public:
    ColorGradient nightDayColor{{{0.f, Color(0.25f, 0.3f, 0.5f, 1.f)},
                                 {0.35f, Color(1.f, 0.62f, 0.38f, 1.f)},
                                 {1.f, Color(1.f, 0.96f, 0.88f, 1.f)}}};
    float minPoint = -0.2f;
    float maxIntensity = 3.f, minIntensity = 0.f;
    float maxAmbient = 1.f, minAmbient = 0.f;
    float minAmbientPoint = -0.2f;
    float dayReflectionIntensity = 1.f, nightReflectionIntensity = 0.f;
    ColorGradient nightDayFogColor{
        {{0.f, Color(0.02f, 0.03f, 0.06f, 1.f)}, {1.f, Color(0.7f, 0.76f, 0.84f, 1.f)}}};
    FloatCurve fogDensityCurve{{{0.f, 0.012f}, {1.f, 0.004f}}};
    float fogScale = 1.f;
    float dayAtmosphereThickness = 0.4f, nightAtmosphereThickness = 0.87f;
    float dayDuration = 60.f, nightDuration = 30.f;
    Handle<MeshRenderer> waterRenderer;
    std::string colorName = "_color";
    Color dayColor{0.12f, 0.32f, 0.46f, 0.85f};
    Color nightColor{0.f, 0.f, 0.f, 0.85f};
    std::vector<MaterialPtr> emitMaterials;
    Color dayEmission = Color::Black();
    Color nightEmission = Color::White();
    std::vector<MaterialPtr> projectorMaterials;
    Color dayProjectorColor = Color::Black();
    Color nightProjectorColor = Color::White();
    Vec3 dayRotateSpeed{0.f}, nightRotateSpeed{0.f};
    float skySpeed = 1.f;
    bool speedKeys = true;  // Q and E change the turn rate while held
    Handle<Light> mainLight;
    MaterialPtr skyMat;
    // Lamps that light up at night: intensity = nightLightIntensity × (1 − day factor).
    std::vector<Handle<Light>> nightLights;
    float nightLightIntensity = 2.5f;

    // The last frame's figures (trace, tests).
    float sunHeight() const { return height; }
    float dayFactor() const { return day; }

    void Start() override;
    void Update() override;

    // Sets every dependent value for the sun's current direction, without turning it.
    void ApplyTimeOfDay();
    // Tilts the sun to height h (-1..1) keeping its heading: scripts and tests start at dusk.
    void SetSunHeight(float h);

    bool OnMessage(std::string_view message, const std::any& arg) override;

private:
    float height = 0.f;
    float day = 0.f;
};

}  // namespace vorn
