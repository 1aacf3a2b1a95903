/*
 * Derives the scene's lighting from the direction the sun node faces. Start gathers the sky and
 * glow materials to write to. Update first calls ApplyTimeOfDay, which computes height and day and
 * spreads them to lights, render settings and materials, then turns the node at a rate chosen by
 * day. SetSunHeight re-aims the node and applies the result at once.
 */
#include "world/DayTimeCycle.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "world/EmitRenderer.h"

namespace vorn {
namespace {

float Saturate(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Keys must be in ascending order, as the first one at or past t ends the search. Between keys at
// 0.35 and 1, a t of 0.675 gives lerp a factor of 0.5.
template <typename T, typename Lerp>
T EvaluateKeys(const std::vector<std::pair<float, T>>& keys, float t, T none, Lerp lerp) {
    if (keys.empty()) return none;
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const auto& [t0, v0] = keys[i - 1];
            const auto& [t1, v1] = keys[i];
            return lerp(v0, v1, t1 > t0 ? (t - t0) / (t1 - t0) : 1.f);
        }
    }
    return keys.back().second;
}

}  // namespace

Color ColorGradient::Evaluate(float t) const {
    return EvaluateKeys<Color>(keys, t, Color::White(), Color::Lerp);
}

float FloatCurve::Evaluate(float t) const {
    return EvaluateKeys<float>(keys, t, 0.f,
                               [](float a, float b, float k) { return a + (b - a) * k; });
}

void DayTimeCycle::Start() {
    if (!mainLight) mainLight = Handle<Light>(GetComponent<Light>());
    RenderSettings& env = RenderSettings::Current();
    // The built-in sky has no material to thicken: give the scene one of the same shader.
    if (!env.skybox) env.skybox = Material::Create("Vorn/Sky", "Sky");
    skyMat = env.skybox;
    // Degrees a second: 60 seconds gives -3, 30 gives -6. The floor keeps a duration of 0 from
    // dividing by zero.
    dayRotateSpeed = Vec3(-180.f / std::max(dayDuration, 1e-3f), 0.f, 0.f);
    nightRotateSpeed = Vec3(-180.f / std::max(nightDuration, 1e-3f), 0.f, 0.f);
    for (EmitRenderer* e : Node::FindObjectsOfType<EmitRenderer>(true)) {
        MaterialPtr m = e->GetEmitMaterial();
        // Renderers that share a material add it once.
        if (m && std::find(emitMaterials.begin(), emitMaterials.end(), m) == emitMaterials.end())
            emitMaterials.push_back(std::move(m));
    }
    ApplyTimeOfDay();
}

void DayTimeCycle::ApplyTimeOfDay() {
    // The downward part of the direction the light shines in: 1 straight down, 0 level, negative
    // when it points up.
    height = glm::dot(gameObject().forward(), Vec3(0.f, -1.f, 0.f));
    // Both factors rise from below the horizon: with minPoint -0.2, height 0.4 gives 0.6 / 1.2 =
    // 0.5 and height 0 about 0.17. The two points must stay below 1.
    const float sunK = Saturate((height - minPoint) / (1.f - minPoint));
    day = Saturate((height - minAmbientPoint) / (1.f - minAmbientPoint));
    const Color sunColor = nightDayColor.Evaluate(day);
    if (Light* sun = mainLight.Get()) {
        sun->intensity = minIntensity + sunK * (maxIntensity - minIntensity);
        sun->color = sunColor;
    }
    RenderSettings& env = RenderSettings::Current();
    env.ambientIntensity = minAmbient + day * (maxAmbient - minAmbient);
    env.ambientLight = sunColor;
    env.fogColor = nightDayFogColor.Evaluate(day);
    env.fogDensity = fogDensityCurve.Evaluate(day) * fogScale;
    env.reflectionIntensity =
        nightReflectionIntensity + day * (dayReflectionIntensity - nightReflectionIntensity);
    if (MeshRenderer* water = waterRenderer.Get())
        if (MaterialPtr m = water->sharedMaterial())
            m->SetColor(colorName, Color::Lerp(nightColor, dayColor, day));
    // Can still be null when SetSunHeight is called before Start.
    if (skyMat)
        skyMat->SetFloat(
            "_SkyThickness",
            nightAtmosphereThickness + day * (dayAtmosphereThickness - nightAtmosphereThickness));
    const Color glow = Color::Lerp(nightEmission, dayEmission, day);
    for (const MaterialPtr& m : emitMaterials)
        if (m && m->GetColor("_GlowColor") != glow) m->SetColor("_GlowColor", glow);
    const Color decal = Color::Lerp(nightProjectorColor, dayProjectorColor, day);
    for (const MaterialPtr& m : projectorMaterials)
        if (m) m->SetColor("_Color", decal);
    for (auto& h : nightLights)
        if (Light* l = h.Get()) l->intensity = nightLightIntensity * (1.f - day);
}

void DayTimeCycle::SetSunHeight(float h) {
    h = std::clamp(h, -0.999f, 0.999f);
    Vec3 f = gameObject().forward();
    Vec3 heading(f.x, 0.f, f.z);
    // A sun pointing straight up or down has no heading, so +z stands in.
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : Vec3(0.f, 0.f, 1.f);
    // Unit length: h = 0.6 gives 0.8 along the heading and 0.6 down. The clamp above leaves some
    // heading even at the limits.
    const Vec3 dir = heading * std::sqrt(1.f - h * h) + Vec3(0.f, -h, 0.f);
    gameObject().LookAt(gameObject().position() + dir);
    ApplyTimeOfDay();
}

// Takes a float or an int; with another type the message still counts as handled and the sun stays
// put.
bool DayTimeCycle::OnMessage(std::string_view m, const std::any& arg) {
    if (m != "SetSunHeight") return false;
    if (auto* f = std::any_cast<float>(&arg))
        SetSunHeight(*f);
    else if (auto* i = std::any_cast<int>(&arg))
        SetSunHeight(float(*i));
    return true;
}

void DayTimeCycle::Update() {
    ApplyTimeOfDay();
    float r = skySpeed;
    if (speedKeys) {
        const bool slow = Input::GetKey(KeyCode::Q), fast = Input::GetKey(KeyCode::E);
        // Holding both keys leaves the rate alone.
        if (slow && !fast) r *= 0.2f;
        if (fast && !slow) r *= 5.f;
    }
    // day is fresh from ApplyTimeOfDay above. With minAmbientPoint at -0.2 the day rate lasts
    // until the sun is about 11.5 degrees below the horizon.
    const Vec3& rate = day > 0.f ? dayRotateSpeed : nightRotateSpeed;
    gameObject().Rotate(rate * r * Time::deltaTime);
}

}  // namespace vorn
