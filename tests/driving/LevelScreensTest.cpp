// The level's screens, headless: the interface components they are built with do their part
// there (the nickname guard, the popup above other panels, the fades), and each player car
// carries the scene's mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/PlayerInfo.h"
#include "core/VornScene.h"
#include "driving/GameController3.h"
#include "driving/GuiController3.h"
#include "driving/RearViewMirror.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorCorrection.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "support/GameFixture.h"
#include "ui/TranslatingPanel.h"

namespace vorn {
namespace {

class LevelScreens : public testing::GameScenesFixture {
protected:
    void SetUp() override {
        GameScenesFixture::SetUp();
        PlayerInfo::SetNickname("");
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        ASSERT_TRUE(engine->RunUntil([] { return Node::FindWithTag(Constants::PLAYER_TAG); }, 900));
        Frames(5);
        level = Node::FindObjectOfType<GameController3>();
        ASSERT_NE(level, nullptr);
        gui = level->guiCtrl.Get();
        ASSERT_NE(gui, nullptr);
    }
    static float Alpha(const char* name) {
        Node* n = Node::FindByName(name, true);
        auto* g = n ? n->GetComponent<CanvasGroup>() : nullptr;
        return g ? g->alpha : -1.f;
    }
    static std::vector<RearViewMirror*> RunningMirrors() {
        std::vector<RearViewMirror*> out;
        for (RearViewMirror* m : Node::FindObjectsOfType<RearViewMirror>())
            if (m->IsRunning()) out.push_back(m);
        return out;
    }
    GameController3* level = nullptr;
    GuiController3* gui = nullptr;
};

TEST_F(LevelScreens, EachPlayerCarCarriesOneMirror) {
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
    auto mirrors = RunningMirrors();
    ASSERT_EQ(mirrors.size(), 1u);
    EXPECT_EQ(mirrors[0]->node()->parent(), car);
    EXPECT_TRUE(mirrors[0]->Showing()) << "the chase view shows the mirror";

    // A new car (after a restart or a respawn) gets its own; the old one went with its car.
    Vec3 at = car->position();
    Node::Destroy(car);
    Frames(1);
    Node* next = Node::Create("NextCar");
    next->tag = Constants::PLAYER_TAG;
    next->SetPosition(at);
    Frames(2);
    mirrors = RunningMirrors();
    ASSERT_EQ(mirrors.size(), 1u);
    EXPECT_EQ(mirrors[0]->node()->parent(), next);
}

// The river greys the main picture through its colour grade; the mirror shows the same grade.
TEST_F(LevelScreens, TheMirrorGreysWithTheMainPicture) {
    auto mirrors = RunningMirrors();
    ASSERT_EQ(mirrors.size(), 1u);
    auto* own = mirrors[0]->GetComponent<ColorCorrection>();
    auto main = Node::FindWithTag(Camera::MAIN_CAMERA_TAG)->GetComponents<ColorCorrection>();
    ASSERT_EQ(main.size(), 1u) << "one grade on the main camera, shared by the river and mirror";
    ASSERT_NE(own, nullptr);
    main[0]->saturation = 0.f;
    Frames(2);
    EXPECT_EQ(own->saturation, 0.f);
}

// By night the gas stations' forecourts light up and the town keeps a little light, so a car
// at the pump can be seen; by day those lamps are dark.
TEST_F(LevelScreens, GasStationsAreLitAtNight) {
    Node* stations = Node::FindByName("GasStations", true);
    ASSERT_NE(stations, nullptr);
    auto lights = stations->GetComponentsInChildren<Light>(true);
    ASSERT_GE(lights.size(), 2u);
    Node* sun = Node::FindWithTag("Sun");
    ASSERT_NE(sun, nullptr);
    sun->SendMessage("SetSunHeight", -0.6f);
    Frames(2);
    std::vector<float> night;
    for (Light* l : lights) {
        EXPECT_GT(l->intensity, 1.f) << l->node()->parent()->name << " is dark at night";
        night.push_back(l->intensity);
    }
    EXPECT_GT(RenderSettings::Current().ambientIntensity, 0.1f) << "pitch black between lamps";
    sun->SendMessage("SetSunHeight", 0.9f);
    Frames(2);
    for (size_t i = 0; i < lights.size(); ++i) EXPECT_LT(lights[i]->intensity, 0.2f * night[i]);
}

// A car on its roof in the town: the reset button comes up, and the reset puts the car back on
// its wheels on the lane it lay beside (off the kerb side of its own).
TEST_F(LevelScreens, ACarOnItsRoofIsResetOntoItsWheelsOnTheRoad) {
    ASSERT_TRUE(UI::Press("BtnDrive"));
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
    const Vec3 start = car->position();
    car->GetComponent<Rigidbody>()->Teleport(start + Vec3(0.f, 1.5f, -4.f),
                                             QuatFromEuler(Vec3(0.f, 30.f, 180.f)));
    Seconds(2);
    ASSERT_LT(car->up().y, -0.5f) << "the car did not land on its roof";
    EXPECT_TRUE(gui->resetBtn->activeInHierarchy()) << "no reset button for a car on its roof";
    level->OnBtnResetCar();
    Seconds(2);
    EXPECT_GT(car->up().y, 0.99f);
    EXPECT_LT(glm::length(car->position() - start), 12.f);
    EXPECT_NEAR(car->position().z, start.z, 0.6f) << "not back on the lane";
}

TEST_F(LevelScreens, TheJoinButtonWaitsForANickname) {
    Node* online = Node::FindByName("MultiplayerCanvas", true);
    Node* join = Node::FindByName("BtnJoin", true);
    ASSERT_TRUE(online && join);
    online->SetActive(true);
    level->nicknameUI.Get()->SetActive(true);  // as the online start shows it
    Frames(1);
    auto* button = join->GetComponent<Button>();
    EXPECT_FALSE(button->interactable) << "an empty name cannot join";
    level->nicknameField.Get()->SetText("Ann");
    EXPECT_TRUE(button->interactable);
    level->nicknameField.Get()->SetText("");
    EXPECT_FALSE(button->interactable);
}

TEST_F(LevelScreens, APopupOpensAbovePanelsAndDropsIntoPlace) {
    // The restart panel is built after the popup, so it would draw over it.
    Node* panel = Node::FindByName("RestartGui", true);
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    Frames(1);
    gui->ShowPopup("Hello");
    Frames(1);
    Node* popup = gui->popup.Get();
    ASSERT_TRUE(popup && popup->activeSelf());
    EXPECT_GT(popup->GetSiblingIndex(), panel->GetSiblingIndex())
        << "drawn under the restart panel";
    auto* slide = popup->GetComponentInChildren<TranslatingPanel>();
    ASSERT_NE(slide, nullptr);
    EXPECT_GT(slide->Offset().y, 30.f) << "starts above its place";
    Seconds(0.5);
    EXPECT_NEAR(slide->Offset().y, 0.f, 1e-3f);
}

TEST_F(LevelScreens, APopupSaysItsMessageUnderItsTitle) {
    const std::string message = "The connection to the server was lost.";
    gui->ShowPopup(message);
    Node* popup = gui->popup.Get();
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> shown;
    const Text* line = nullptr;
    for (Text* t : popup->GetComponentsInChildren<Text>(true)) {
        shown.push_back(t->text);
        if (t->text == message) line = t;
    }
    ASSERT_NE(line, nullptr) << "the message is nowhere in the popup";
    EXPECT_EQ(line->node()->name, "Message");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Vorn"), 1) << "the title was overwritten";
}

TEST_F(LevelScreens, GaugesAndTheOrbitHintFadeIn) {
    Node* common = level->commonCanvas.Get();
    ASSERT_TRUE(common && common->activeSelf());
    Seconds(1.0);
    EXPECT_FLOAT_EQ(Alpha("Dashboard"), 1.f);
    common->SetActive(false);
    common->SetActive(true);
    Frames(1);
    EXPECT_LT(Alpha("Dashboard"), 0.1f) << "the gauges came back without fading in";
    Seconds(1.0);
    EXPECT_FLOAT_EQ(Alpha("Dashboard"), 1.f);

    Node* hint = gui->cameraTPSFreeHelp.Get();
    ASSERT_NE(hint, nullptr);
    hint->SetActive(true);
    Frames(1);
    EXPECT_LT(Alpha("OrbitHelp"), 0.3f);
    Seconds(1.5);
    EXPECT_GT(Alpha("OrbitHelp"), 0.95f);
}

TEST_F(LevelScreens, TheDriveButtonPulsesAndSteeringReopensTheChoice) {
    Node* drive = Node::FindByName("BtnDrive", true);
    ASSERT_NE(drive, nullptr);
    const float before = drive->localScale.x;
    Seconds(0.5);
    EXPECT_GT(std::abs(drive->localScale.x - before), 0.01f) << "the button does not breathe";

    ASSERT_TRUE(UI::Press("BtnDrive"));
    Frames(2);
    Node* choice = gui->selectControlGui.Get();
    ASSERT_TRUE(choice && !choice->activeSelf());
    gui->pauseGui.Get()->SetActive(true);
    Frames(1);
    ASSERT_TRUE(UI::Press("BtnSteering"));
    Frames(1);
    EXPECT_TRUE(choice->activeSelf());
}

// The interface draws in hierarchy order: the mirror's frame must come before every panel that
// opens over the driving view, or its bars cut through them.
TEST_F(LevelScreens, TheMirrorFrameDrawsUnderThePanels) {
    Node* canvas = Node::FindByName("LevelCanvas", true);
    ASSERT_NE(canvas, nullptr);
    std::vector<std::string> order;
    canvas->Visit(
        [&](const Node& n) {
            order.push_back(n.name);
            return true;
        },
        true);
    auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const auto frame = at("MirrorFrame");
    ASSERT_LT(frame, std::ssize(order));
    for (const char* panel : {"PauseGui", "RestartGui", "Popup", "HelpWhenFuelEnded"}) {
        ASSERT_LT(at(panel), std::ssize(order)) << panel;
        EXPECT_LT(frame, at(panel)) << "the mirror frame draws over " << panel;
    }
}

// With every driving control up at once (manual gearbox, a siren, the car standing), each is on
// the screen and none covers another.
TEST_F(LevelScreens, EveryDrivingControlIsOnScreenAndClearOfTheOthers) {
    ASSERT_TRUE(UI::Press("BtnDrive"));
    level->SetManualTransmission(true);
    level->SirenTaked(0.f);
    Frames(3);
    const char* names[] = {"BtnPause",     "BtnRefuel",     "FuelGauge",     "BtnLeftLight",
                           "BtnEmergency", "BtnRightLight", "BtnFrontLight", "BtnSiren",
                           "BtnReset",     "BtnCamera",     "BtnHorn",       "BtnGears",
                           "BrakePedal",   "ThrottlePedal", "Tachometer",    "Speedometer",
                           "MirrorFrame"};
    std::vector<std::pair<std::string, UiRect>> rects;
    for (const char* name : names) {
        Node* n = Node::FindByName(name, true);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_TRUE(n->activeInHierarchy()) << name << " is not showing";
        rects.emplace_back(name, RectTransform::ScreenRectOf(n));
    }
    const UiRect screen = RectTransform::ScreenRectOf(Node::FindByName("LevelCanvas", true));
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto& [name, r] = rects[i];
        EXPECT_EQ(screen.Intersect(r), r) << name << " is cut off by the screen's edge";
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_TRUE(r.Intersect(rects[j].second).Empty())
                << name << " overlaps " << rects[j].first;
    }
}

// The manual gearbox chosen in the pause menu brings up the gear button, which shifts between
// drive and reverse and shows which one is in.
TEST_F(LevelScreens, TheManualGearboxBringsUpAGearButtonThatShifts) {
    ASSERT_TRUE(UI::Press("BtnDrive"));
    Frames(2);
    Node* button = Node::FindByName("BtnGears", true);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->activeInHierarchy()) << "automatic gearbox: no gear button";

    level->SetPause();
    Frames(1);
    ASSERT_TRUE(UI::Press("ToggleTransmission"));
    ASSERT_TRUE(UI::Press("BtnApply"));
    ASSERT_TRUE(UI::Press("BtnContinue"));
    Frames(2);
    ASSERT_TRUE(button->activeInHierarchy()) << "the manual gearbox has no gear button";

    VehicleController* vc = level->carController.Get();
    ASSERT_NE(vc, nullptr);
    ASSERT_TRUE(UI::Press("BtnGears"));
    Frames(2);
    EXPECT_EQ(vc->gear(), -1);
    EXPECT_EQ(gui->btnGears->sprite, gui->reverseGearSprite);
    ASSERT_TRUE(UI::Press("BtnGears"));
    Frames(2);
    EXPECT_EQ(vc->gear(), 1);
    EXPECT_EQ(gui->btnGears->sprite, gui->driveGearSprite);
}

// The signs over the gas stations turn to the camera wherever it is.
TEST_F(LevelScreens, FuelSignsFaceTheCamera) {
    Node* camera = Node::FindWithTag(Camera::MAIN_CAMERA_TAG);
    ASSERT_NE(camera, nullptr);
    std::vector<Node*> signs;
    Node::VisitScene([&](Node& n) {
        if (n.name == "FuelSign") signs.push_back(&n);
        return true;
    });
    ASSERT_GE(signs.size(), 2u);
    for (Vec3 at : {Vec3(0.f, 30.f, 0.f), Vec3(-400.f, 5.f, -400.f)}) {
        level->cameraController.Get()->SetEnabled(false);  // the rig would take it back
        camera->SetPosition(at);
        Frames(2);
        for (Node* sign : signs) {
            Vec3 to = camera->position() - sign->position();
            to.y = 0.f;
            EXPECT_GT(glm::dot(sign->forward(), glm::normalize(to)), 0.99f)
                << sign->parent()->parent()->name << " seen from " << at.x << "," << at.z;
        }
    }
}

}  // namespace
}  // namespace vorn
