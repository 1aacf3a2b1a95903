// Smaller pieces of the garage: the opening panels' sounds, which thumbs the reach offers, and
// the device information text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "content/art/PanelSounds.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "garage/GarageController2.h"
#include "garage/ThumbReach.h"
#include "interactive/InteractiveCanvas.h"
#include "interactive/InteractiveObject.h"
#include "interactive/InteractiveThumb.h"
#include "interactive/MouseOrbitImproved.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

struct ClipCase {
    const char* name;
    std::shared_ptr<AudioClip> (*make)();
};

class PanelSoundClips : public ::testing::TestWithParam<ClipCase> {};

// Short, audible, never clipping, and silent at both ends so a one-shot starts and stops
// without a click.
TEST_P(PanelSoundClips, AreShortAudibleAndStartAndEndSilent) {
    auto clip = GetParam().make();
    ASSERT_NE(clip, nullptr);
    const std::vector<float>& s = clip->Data();
    ASSERT_FALSE(s.empty());
    const float seconds = clip->length();
    EXPECT_GT(seconds, 0.2f);
    EXPECT_LT(seconds, 1.f);
    float peak = 0.f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.f);
    EXPECT_LT(std::abs(s.front()), 1e-3f);
    EXPECT_LT(std::abs(s.back()), 1e-3f);
    // Made once.
    EXPECT_EQ(GetParam().make(), clip);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelSoundClips,
                         ::testing::Values(ClipCase{"DoorOpen", &PanelSounds::DoorOpen},
                                           ClipCase{"DoorClose", &PanelSounds::DoorClose},
                                           ClipCase{"LidOpen", &PanelSounds::LidOpen},
                                           ClipCase{"LidClose", &PanelSounds::LidClose}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThumbReachCentre, StandsOutTowardsTheViewerAlongTheGround) {
    struct Case {
        Vec3 target, viewer, expected;
    } cases[] = {
        {{0, 0.7f, 0}, {8, 3, 0}, {1.6f, 0.7f, 0}},
        {{0, 0.7f, 0}, {0, 2, -5}, {0, 0.7f, -1.6f}},
        {{1, 0.5f, 1}, {4, 9, 5}, {1 + 0.96f, 0.5f, 1 + 1.28f}},
        // Straight overhead: every side is in view, the sphere stays on the car.
        {{0, 0.7f, 0}, {0, 9, 0}, {0, 0.7f, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 got = ThumbReach::CentreFor(c.target, c.viewer, 1.6f);
        EXPECT_NEAR(glm::distance(got, c.expected), 0.f, 1e-4f)
            << got.x << " " << got.y << " " << got.z;
    }
}

TEST(DeviceInfo, FillsTheTenFactsThenOurs) {
    DeviceFacts f;
    f.type = "OpenGLCore";
    f.version = "4.5 (Core Profile) Mesa 22.3.6";
    f.renderTextures = true;
    f.shaderLevel = 33;
    f.renderTargets = 8;
    f.shadows = true;
    f.vendor = "Mesa";
    f.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    f.width = 1280;
    f.height = 720;
    f.quality = "High";
    f.build = "0.1.0 abc1234 Release";
    EXPECT_EQ(GarageController2::DeviceInfoText(f),
              "type: OpenGLCore\nversion: 4.5 (Core Profile) Mesa 22.3.6\nRenderTextures support: "
              "True\nMulti thread: False\nShader level: 33\nCopy textures: None\nRender target "
              "count: 8\nShadows: True\nDrawcall instancing: False\nGraphics device vendor: "
              "Mesa\nRenderer: llvmpipe (LLVM 15.0.6, 256 bits)\nResolution: 1280x720\nQuality: "
              "High\nBuild: 0.1.0 abc1234 Release");
    // A headless device: nothing drawn, and no empty quality or build lines.
    EXPECT_EQ(GarageController2::DeviceInfoText(DeviceFacts{}),
              "type: Null\nversion: none\nRenderTextures support: False\nMulti thread: "
              "False\nShader level: 0\nCopy textures: None\nRender target count: 0\nShadows: "
              "False\nDrawcall instancing: False\nGraphics device vendor: none\nRenderer: "
              "none\nResolution: 0x0");
}

class GarageThumbs : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        CarTemplates::Register();
        ContentSettings::ResetInstance();
        Screen::SetSize(1280, 720);
        SceneTransaction::Instance().Clear();
        PlayerInfo::SetCurrentCar("sedan");
        SceneManager::LoadScene(int(VornScene::GARAGE));
        ASSERT_TRUE(engine->RunUntil(
            [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
        Frames(10);
        garage = Node::FindObjectOfType<GarageController2>();
        canvas = Node::FindObjectOfType<InteractiveCanvas>();
        ASSERT_TRUE(garage && canvas);
    }
    bool Shown(const char* name) const {
        Node* n = garage->currentCar->Find(name);
        auto* thumb = n ? n->GetComponent<InteractiveThumb>() : nullptr;
        return thumb && canvas->IsThumbShown(thumb);
    }
    GarageController2* garage = nullptr;
    InteractiveCanvas* canvas = nullptr;
};

TEST_F(GarageThumbs, OnlyTheThumbsOnTheCamerasSideAreOfferedAndTheyFollowTheView) {
    // The garage's camera starts on the car's right, behind it (a thumb near the silhouette,
    // like the rear left door's, may go either way).
    EXPECT_TRUE(Shown("Thumb Door Rear Right"));
    EXPECT_TRUE(Shown("Thumb Boot"));
    EXPECT_FALSE(Shown("Thumb Door Front Left"));
    EXPECT_FALSE(Shown("Thumb Hood"));
    // Round to the left front: the other side's thumbs come, these go.
    auto* orbit = Node::FindObjectOfType<MouseOrbitImproved>();
    ASSERT_NE(orbit, nullptr);
    orbit->SetAngle(Vec2(orbit->x + 180.f, orbit->y));
    Frames(10);
    EXPECT_TRUE(Shown("Thumb Door Front Left"));
    EXPECT_TRUE(Shown("Thumb Hood"));
    EXPECT_FALSE(Shown("Thumb Door Rear Right"));
    EXPECT_FALSE(Shown("Thumb Boot"));
}

// Seen from any side at the framed distance, no car runs under the carousel buttons or the
// colour panel.
TEST_F(GarageThumbs, EveryCarStaysClearOfTheCarouselAndThePanelAllRound) {
    auto* orbit = Node::FindObjectOfType<MouseOrbitImproved>();
    Camera* cam = Camera::main();
    ASSERT_TRUE(orbit && cam);
    const float right = std::min(RectTransform::ScreenRectOf(UI::Find("BtnNext")).min.x,
                                 RectTransform::ScreenRectOf(UI::Find("CustomizePanel")).min.x);
    const int cars = garage->carContainer->childCount();
    for (int c = 0; c < cars; ++c) {
        Node* car = garage->currentCar.Get();
        ASSERT_NE(car, nullptr);
        for (float yaw = 0.f; yaw < 360.f; yaw += 45.f) {
            SCOPED_TRACE(car->name + " turned " + std::to_string(int(yaw)));
            orbit->SetAngle(Vec2(orbit->x + 45.f, orbit->y));
            Frames(60);
            float lo = 1e9f, hi = -1e9f;
            for (MeshRenderer* r : car->GetComponentsInChildren<MeshRenderer>()) {
                if (!r->mesh) continue;
                const Mat4 m = r->node()->localToWorld();
                for (const Vec3& v : r->mesh->vertices) {
                    const Vec3 p = cam->WorldToScreenPoint(Vec3(m * Vec4(v, 1.f)));
                    lo = std::min(lo, p.x);
                    hi = std::max(hi, p.x);
                }
            }
            EXPECT_LT(hi, right);
            if (Node* previous = UI::Find("BtnPrevious"); previous && previous->activeInHierarchy())
                EXPECT_GT(lo, RectTransform::ScreenRectOf(previous).max.x);
        }
        if (c + 1 < cars) {
            garage->Next();
            Frames(2);
        }
    }
}

TEST_F(GarageThumbs, OpeningADoorPlaysASoundFromItsPanelsClips) {
    Node* door = garage->currentCar->Find("Door Front Right");
    ASSERT_NE(door, nullptr);
    auto* sound = door->GetComponent<InteractiveSound>();
    auto* part = door->GetComponent<InteractiveCarPart>();
    ASSERT_TRUE(sound && part);
    EXPECT_EQ(sound->open, PanelSounds::DoorOpen());
    EXPECT_EQ(sound->close, PanelSounds::DoorClose());
    ASSERT_NE(sound->source.Get(), nullptr);
    EXPECT_FALSE(sound->source->HasSound());
    part->Interact();
    EXPECT_TRUE(part->IsOpened);
    EXPECT_TRUE(sound->source->HasSound());
    Node* hood = garage->currentCar->Find("Hood");
    ASSERT_NE(hood, nullptr);
    EXPECT_EQ(hood->GetComponent<InteractiveSound>()->open, PanelSounds::LidOpen());
}

}  // namespace
}  // namespace vorn
