#include <gtest/gtest.h>

#include "app/Autopilot.h"
#include "core/Constants.h"
#include "core/VornScene.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

class AutopilotLevel : public testing::GameScenesFixture {
protected:
    void StartLevel() {
        SceneManager::LoadScene(int(VornScene::LEVEL_1));
        ASSERT_TRUE(engine->RunUntil([] { return Node::FindWithTag(Constants::PLAYER_TAG); }, 900));
        Frames(5);
    }
    static bool Shown(const char* name) {
        Node* n = Node::FindByName(name, true);
        return n && n->activeInHierarchy();
    }
};

// No one presses Drive under the autopilot: the dialog goes and the stored choice is applied.
TEST_F(AutopilotLevel, TakesTheStoredSteeringChoiceAndClosesTheDialog) {
    Prefs::SetInt(Constants::CONTROL_TYPE_PREF, 2);
    Autopilot::Install();
    StartLevel();
    EXPECT_FALSE(Shown("SelectControls"));
    EXPECT_TRUE(Shown("SteeringWheelGui")) << "the wheel, as stored";
    EXPECT_FALSE(Shown("Arrows"));
    EXPECT_EQ(Prefs::GetInt(Constants::CONTROL_TYPE_PREF, 0), 2);
    Node* car = Node::FindWithTag(Constants::PLAYER_TAG);
    EXPECT_NE(car->GetComponent<AiDriver>(), nullptr);
    EXPECT_EQ(car->GetComponent<VehicleController>()->steeringSource, SteeringSource::Wheel);
}

TEST_F(AutopilotLevel, WithoutItTheDialogWaitsForDrive) {
    StartLevel();
    EXPECT_TRUE(Shown("SelectControls"));
}

}  // namespace
}  // namespace vorn
