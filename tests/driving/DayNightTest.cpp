/*
 * Checks a day and night cycle by putting the sun at chosen heights and reading back what follows:
 * the light, the ambient level, the glow on windows, the sky, a lamp and the water. The fixture
 * builds that small scene and wires it to the cycle before the sun's node is switched on. Each
 * test runs one frame first and then sets the height itself, so the results do not hang on where
 * the sun starts.
 */
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "support/EngineFixture.h"
#include "world/DayTimeCycle.h"
#include "world/EmitRenderer.h"

namespace vorn {
namespace {

// A sun; windows on one glass material, one of them with its own copy; a lamp; water.
class DayNight : public testing::EngineFixture {
protected:
    DayTimeCycle* cycle = nullptr;
    Light* sun = nullptr;
    Light* lamp = nullptr;
    MaterialPtr glass, water;
    MeshRenderer* windowA = nullptr;
    MeshRenderer* windowB = nullptr;

    // With shared false the renderer ends up holding a material other than m, so a test has to
    // fetch that one from the renderer.
    MeshRenderer* Window(const char* name, const MaterialPtr& m, bool shared) {
        auto* r = Node::Create(name)->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        auto* e = r->node()->AddComponent<EmitRenderer>();
        e->useSharedMaterial = shared;
        return r;
    }

    void SetUp() override {
        EngineFixture::SetUp();
        Node::Create("Environment")->AddComponent<RenderSettings>();
        glass = Material::Create("Vorn/Emissive", "Window");
        windowA = Window("A", glass, true);
        windowB = Window("B", glass, false);
        Node::Create("Plain")->AddComponent<MeshRenderer>()->SetSharedMaterial(glass);
        water = Material::Create("Vorn/Water", "Water");
        auto* waterR = Node::Create("Water")->AddComponent<MeshRenderer>();
        waterR->SetSharedMaterial(water);
        lamp = Node::Create("Lamp")->AddComponent<Light>();
        Node* sunNode = Node::Create("Sun");
        sun = sunNode->AddComponent<Light>();
        sun->type = LightType::Directional;
        // The node is off while the cycle is added, so its handles to the water and the lamp are
        // filled before it becomes active again.
        sunNode->SetActive(false);
        cycle = sunNode->AddComponent<DayTimeCycle>();
        cycle->waterRenderer = Handle<MeshRenderer>(waterR);
        cycle->nightLights.emplace_back(lamp);
        sunNode->SetActive(true);
    }
};

TEST_F(DayNight, TheSunsHeightSetsDayOrNight) {
    Frames(1);
    // The expected day factor follows a straight line from 0 at height -0.2 to 1 at height 1, held
    // at 0 below: 0.4 gives (0.4 + 0.2) / 1.2 = 0.5. The other values are blended by it, so the
    // thickness halfway is 0.87 - 0.5 * 0.47 = 0.635.
    const struct {
        float h;
        float day, intensity, ambient, glow, thickness;
    } cases[] = {
        {1.f, 1.f, 3.f, 1.f, 0.f, 0.4f},     // overhead: full day, no glow
        {-0.2f, 0.f, 0.f, 0.f, 1.f, 0.87f},  // the night line
        {-0.7f, 0.f, 0.f, 0.f, 1.f, 0.87f},  // deep night
        {0.4f, 0.5f, 1.5f, 0.5f, 0.5f, 0.635f},
    };
    for (const auto& c : cases) {
        cycle->SetSunHeight(c.h);
        // The height stops at 0.999, where that line gives 1.199 / 1.2 = 0.9992 and an intensity
        // of about 2.9975, so full day is met within a tolerance and not exactly.
        EXPECT_NEAR(cycle->sunHeight(), std::clamp(c.h, -0.999f, 0.999f), 1e-3f) << c.h;
        EXPECT_NEAR(cycle->dayFactor(), c.day, 1e-3f) << c.h;
        EXPECT_NEAR(sun->intensity, c.intensity, 1e-2f) << c.h;
        EXPECT_NEAR(RenderSettings::Current().ambientIntensity, c.ambient, 1e-3f) << c.h;
        EXPECT_NEAR(glass->GetColor("_GlowColor").r, c.glow, 1e-3f) << c.h;
        EXPECT_NEAR(cycle->skyMat->GetFloat("_SkyThickness"), c.thickness, 1e-3f) << c.h;
        EXPECT_NEAR(lamp->intensity, cycle->nightLightIntensity * (1.f - c.day), 5e-3f) << c.h;
        const Color w = water->GetColor("_color");
        EXPECT_NEAR(w.b, cycle->nightColor.b + c.day * (cycle->dayColor.b - cycle->nightColor.b),
                    1e-3f)
            << c.h;
    }
}

TEST_F(DayNight, NightsTurnTwiceAsFastAsDays) {
    Frames(1);
    auto turned = [&](float h) {
        cycle->SetSunHeight(h);
        const Vec3 before = cycle->node()->forward();
        Seconds(1.0);
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN, so it is clamped first.
        return glm::degrees(
            std::acos(std::clamp(glm::dot(before, cycle->node()->forward()), -1.f, 1.f)));
    };
    EXPECT_NEAR(turned(0.6f), 3.f, 0.2f);
    EXPECT_NEAR(turned(-0.6f), 6.f, 0.3f);
    // A whole day comes round: the sun goes down and comes back up.
    cycle->SetSunHeight(0.5f);
    float lowest = 1.f, highest = -1.f;
    // Half a turn at 3 and half at 6 degrees a second take 60 + 30 = 90 s, so 100 samples one
    // second apart cover a full turn.
    for (int i = 0; i < 100; ++i) {
        Seconds(1.0);
        lowest = std::min(lowest, cycle->sunHeight());
        highest = std::max(highest, cycle->sunHeight());
    }
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
}

TEST_F(DayNight, ASharedGlowMaterialLightsEveryObjectUsingItAnOwnCopyOnlyItself) {
    Frames(1);
    cycle->SetSunHeight(-0.5f);
    // The shared one glows everywhere it is used, the copy glows on its own renderer only.
    EXPECT_NEAR(glass->GetColor("_GlowColor").g, 1.f, 1e-3f);
    MaterialPtr copy = windowB->GetSharedMaterial(0);
    ASSERT_NE(copy, glass);
    EXPECT_NEAR(copy->GetColor("_GlowColor").g, 1.f, 1e-3f);
    EXPECT_EQ(windowA->sharedMaterial(), glass);
    cycle->SetSunHeight(1.f);
    EXPECT_NEAR(glass->GetColor("_GlowColor").g, 0.f, 1e-3f);
    EXPECT_NEAR(copy->GetColor("_GlowColor").g, 0.f, 1e-3f);
}

}  // namespace
}  // namespace vorn
