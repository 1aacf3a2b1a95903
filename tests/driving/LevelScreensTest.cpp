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
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "platform/vehicle/VehicleCamera.h"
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

// The mirror's picture is drawn before the interface; its frame must be too, or it shows
// over whatever panel is open.
TEST_F(LevelScreens, TheMirrorsFrameDrawsUnderEveryPanel) {
    Node* frame = Node::FindByName("MirrorFrame", true);
    ASSERT_NE(frame, nullptr);
    for (Node* panel : {gui->pauseGui.Get(), gui->selectControlGui.Get(), gui->popup.Get(),
                        gui->helpWhenFuelEnded.Get()}) {
        ASSERT_NE(panel, nullptr);
        SCOPED_TRACE(panel->name);
        panel->SetActive(true);
        Frames(1);
        ASSERT_TRUE(frame->activeInHierarchy()) << "the mirror is not up";
        int lastFrame = -1, firstPanel = -1, i = 0;
        for (Graphic* g : UI::GraphicsInDrawOrder()) {
            if (g->node()->IsChildOf(frame)) lastFrame = i;
            if (firstPanel < 0 && (g->node() == panel || g->node()->IsChildOf(panel)))
                firstPanel = i;
            ++i;
        }
        ASSERT_GE(lastFrame, 0);
        ASSERT_GE(firstPanel, 0);
        EXPECT_LT(lastFrame, firstPanel);
        panel->SetActive(false);
    }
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
