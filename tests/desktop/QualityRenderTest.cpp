// What the quality levels change in the real renderer: far surfaces lit at their vertices,
// lamps per pixel, views drawn every other frame, and a level's settings reaching the renderer.
#include <gmock/gmock.h>

#include "DesktopTestKit.h"
#include "engine/QualitySettings.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

namespace vorn::desktoptest {
namespace {

class QualityRenderTest : public DesktopFixture {
protected:
    void TearDown() override {
        QualitySettings::SetQualityLevel(QualitySettings::HIGH);
        window->renderer().pixelLightingDistance = 1e9f;
        window->renderer().pixelLights = GlRenderer::MAX_LOCAL_LIGHTS;
        Frames();  // the shared window takes the default level's settings back
        DesktopFixture::TearDown();
    }
    MaterialPtr Lit(Color c) {
        auto m = Material::Create("Vorn/Lit");
        m->SetColor(c);
        m->SetColor("_SpecColor", Color::Black());
        return m;
    }
};

// A far wall lit by the sun, dimmed by fog or lit by a distant lamp looks the same lit at its
// corners as lit per pixel: the sun's light on a flat face is the same everywhere on it, and a
// lamp far from a small face nearly so (a program that does not compile draws nothing).
TEST_F(QualityRenderTest, FarFlatSurfacesLitAtTheirVerticesLookAsLitPerPixel) {
    struct Case {
        const char* what;
        bool sun, fog, lamp;
        float wallSize;
    };
    const Case cases[] = {{"sun", true, false, false, 30.f},
                          {"sun and fog", true, true, false, 30.f},
                          {"lamp", false, false, true, 2.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera* cam = MakeCamera();
        auto& env = RenderSettings::Current();
        env.ambientLight = Color(0.2f, 0.2f, 0.2f, 1.f);
        env.fog = c.fog;
        env.fogMode = FogMode::Linear;
        env.fogColor = Color(0.f, 0.f, 1.f);
        env.fogStartDistance = 10.f;
        env.fogEndDistance = 60.f;
        Node* sun = nullptr;
        if (c.sun) {
            sun = Node::Create("Sun");
            sun->SetEulerAngles({30.f, 20.f, 0.f});
            auto* l = sun->AddComponent<Light>();
            l->type = LightType::Directional;
            l->intensity = 0.8f;
        }
        Node* lamp = nullptr;
        if (c.lamp) {
            lamp = Node::Create("Lamp");
            lamp->localPosition = {0, 0, 10};
            auto* l = lamp->AddComponent<Light>();
            l->range = 60.f;
            l->intensity = 1.f;
        }
        MeshRenderer* wall = MakeCard("Wall", {0, 0, 30}, c.wallSize, Lit(Color(0.8f, 0.6f, 0.4f)));
        window->renderer().pixelLightingDistance = 1e9f;
        Frames();
        const Color32 perPixel = Center();
        window->renderer().pixelLightingDistance = 5.f;
        Frames();
        const Color32 perVertex = Center();
        EXPECT_GT(int(perPixel.r) + perPixel.g + perPixel.b, 60) << "the wall is lit";
        EXPECT_LE(Distance(perPixel, perVertex), 12);
        Node::Destroy(wall->node());
        Node::Destroy(cam->node());
        if (sun) Node::Destroy(sun);
        if (lamp) Node::Destroy(lamp);
        Frames();
    }
}

// Near surfaces take only the strongest lamps per pixel; a spot lamp pointing away from an
// object is not one of them.
TEST_F(QualityRenderTest, NearSurfacesKeepTheStrongestLampsAndIgnoreOnesPointingAway) {
    MakeCamera();
    MakeCard("Wall", {0, 0, 5}, 4.f, Lit(Color::White()));
    auto lampAt = [](const char* name, Vec3 at, float intensity) {
        Node* n = Node::Create(name);
        n->localPosition = at;
        auto* l = n->AddComponent<Light>();
        l->range = 8.f;
        l->intensity = intensity;
        return l;
    };
    Light* strong = lampAt("Strong", {0, 0, 3.5f}, 0.8f);
    lampAt("Weak", {1.5f, 1.f, 3.f}, 0.1f);
    // Between the camera and the wall, pointing back at the camera: it lights nothing there.
    Node* away = Node::Create("Away");
    away->localPosition = {0, 0, 4.f};
    away->SetEulerAngles({0.f, 180.f, 0.f});
    auto* spot = away->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->spotAngle = 40.f;
    spot->range = 8.f;
    spot->intensity = 3.f;
    window->renderer().pixelLights = 1;
    Frames();
    const int oneLamp = Center().r;
    EXPECT_GT(oneLamp, 60) << "the strong lamp is the one kept, not the one pointing away";
    strong->SetEnabled(false);
    Frames();
    EXPECT_LT(Center().r, oneLamp - 30);
    window->renderer().pixelLights = GlRenderer::MAX_LOCAL_LIGHTS;
}

// A view drawn every other frame (the mirror) keeps its picture on the screen in between.
TEST_F(QualityRenderTest, ViewDrawnEveryOtherFrameStaysOnScreenBetweenItsDraws) {
    MakeCamera(Color(0.f, 0.f, 1.f));
    Node* n = Node::Create("Mirror");
    auto* mirror = n->AddComponent<Camera>();
    mirror->depth = 1.f;
    mirror->rect = Rect{0.f, 0.f, 0.25f, 0.25f};
    mirror->backgroundColor = Color(1.f, 0.f, 0.f);
    mirror->clearFlags = CameraClearFlags::SolidColor;
    mirror->drawInterval = 2;
    mirror->drawResolution = 0.5f;
    std::vector<int> cameras;
    for (int i = 0; i < 4; ++i) {
        Frames();
        cameras.push_back(window->renderer().stats().cameras);
        EXPECT_GT(Pixel(10, 10).r, 240) << "frame " << i;
        EXPECT_LT(Pixel(10, 10).b, 15) << "frame " << i;
        EXPECT_GT(Pixel(kWidth - 10, kHeight - 10).b, 240) << "the main view around it";
    }
    EXPECT_THAT(cameras, testing::UnorderedElementsAre(1, 1, 2, 2));
    EXPECT_NE(cameras[0], cameras[1]);
    mirror->backgroundColor = Color(0.f, 1.f, 0.f);
    Frames(2);
    EXPECT_GT(Pixel(10, 10).g, 240) << "a change shows within two frames";
}

// Choosing a level hands its settings to the renderer and its scale to the picture.
TEST_F(QualityRenderTest, ChangingTheLevelReachesTheRenderer) {
    MakeCamera(Color(0.f, 0.f, 1.f));
    for (int level : {QualitySettings::LOW, QualitySettings::MEDIUM, QualitySettings::HIGH}) {
        SCOPED_TRACE(QualitySettings::Name(level));
        QualitySettings::SetQualityLevel(level);
        Frames();
        const QualityTier& tier = QualitySettings::Tier(level);
        EXPECT_FLOAT_EQ(window->renderScale(), tier.renderScale);
        EXPECT_EQ(window->renderer().shadowMapSize, tier.shadowMapSize);
        EXPECT_EQ(window->renderer().pixelLights, tier.pixelLights);
        EXPECT_GT(Pixel(kWidth - 2, kHeight - 2).b, 240) << "the picture still fills the screen";
    }
}

}  // namespace
}  // namespace vorn::desktoptest
