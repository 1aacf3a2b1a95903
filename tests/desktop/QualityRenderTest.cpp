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

// A long surface (a street chunk) takes the lamps by the part of it in view, not the ones by
// its middle: with one lamp per pixel, the lamp under the camera is the one that lights it.
TEST_F(QualityRenderTest, LongSurfaceTakesTheLampsWhereTheViewLooks) {
    Camera* cam = MakeCamera();
    cam->node()->localPosition = {0, 6, -40};
    cam->node()->SetEulerAngles({90.f, 0.f, 0.f});
    MakeBox("Street", {0, -0.05f, 0}, Vec3(10.f, 0.1f, 100.f), Lit(Color::White()));
    auto lampAt = [](const char* name, Vec3 at) {
        Node* n = Node::Create(name);
        n->localPosition = at;
        auto* l = n->AddComponent<Light>();
        l->range = 5.f;
        l->intensity = 1.f;
        return l;
    };
    Light* inView = lampAt("InView", {0, 2, -40});
    lampAt("Middle", {0, 2, 0});
    window->renderer().pixelLights = 1;
    Frames();
    EXPECT_GT(Center().r, 60);
    inView->SetEnabled(false);
    Frames();
    EXPECT_LT(Center().r, 10);
}

// A car's two head lamps light as one lamp from between them, so with two lamps per pixel the
// street lamp beside them still lights the road; spots farther apart stay two pools.
TEST_F(QualityRenderTest, TwinHeadLampsTakeOneLampSlot) {
    struct Case {
        const char* what;
        float apart;
        bool lampLit;
    };
    const Case cases[] = {{"head lamps side by side", 1.4f, true}, {"spots far apart", 4.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera* cam = MakeCamera();
        cam->node()->localPosition = {0, 12, 0};
        cam->node()->SetEulerAngles({90.f, 0.f, 0.f});
        MeshRenderer* road =
            MakeBox("Road", {0, -0.05f, 0}, Vec3(40.f, 0.1f, 40.f), Lit(Color::White()));
        std::vector<Node*> made = {cam->node(), road->node()};
        for (float side : {-0.5f, 0.5f}) {
            Node* n = Node::Create("Beam");
            n->localPosition = {side * c.apart, 1.f, -1.f};
            n->SetEulerAngles({60.f, 0.f, 0.f});
            auto* l = n->AddComponent<Light>();
            l->type = LightType::Spot;
            l->spotAngle = 90.f;
            l->range = 12.f;
            l->intensity = 2.f;
            made.push_back(n);
        }
        Node* lamp = Node::Create("StreetLamp");
        lamp->localPosition = {-4.f, 2.f, 0.f};
        auto* point = lamp->AddComponent<Light>();
        point->range = 3.f;
        point->intensity = 1.5f;
        made.push_back(lamp);
        window->renderer().pixelLights = 2;
        Frames();
        // Road points as pixels: the camera looks straight down from 12 m.
        const float perMetre = float(kHeight / 2) / (12.f * std::tan(glm::radians(30.f)));
        auto at = [&](float x, float z) {
            return Pixel(kWidth / 2 + int(x * perMetre), kHeight / 2 + int(z * perMetre));
        };
        EXPECT_GT(at(-0.5f * c.apart, -0.4f).r, 60) << "a beam lights the road ahead";
        if (c.lampLit)
            EXPECT_GT(at(-4.f, 0.f).r, 60) << "the street lamp lights the road too";
        else
            EXPECT_LT(at(-4.f, 0.f).r, 10) << "two separate spots take both slots";
        for (Node* n : made) Node::Destroy(n);
        Frames();
    }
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
