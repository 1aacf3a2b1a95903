// The missions' cars in the real town before and after their missions start: parked, they stand
// clear of every lane (traffic and the player drive past them), facing along the road; started,
// they pull out onto the lane and drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "app/SceneKit.h"
#include "app/scenes/LevelMissions.h"
#include "core/ContentSettings.h"
#include "engine/Node.h"
#include "engine/physics/Colliders.h"
#include "missions/StopIntruderMission.h"
#include "missions/TupleMissionController.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRoadHint.h"
#include "support/EngineFixture.h"
#include "world/RoadGraph.h"
#include "world/TownBuilder.h"

namespace vorn {
namespace {

// A car driving a lane keeps to its centre line and is at most this wide either side of it,
// with a little room for a wobble.
constexpr float kPassingHalfWidth = 0.9f + 0.3f;

class ParkedMissionCars : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        ContentSettings::ResetInstance();
        VehicleHandling::SetGlobalPreset(HandlingPreset::STANDARD);
        Node* town = BuildTown(nullptr, 1, layout);
        AddLevelMissions(town, kit::MakeCanvas("LevelCanvas"), nullptr);
        Seconds(2.0);  // settled on their wheels
        Node* missions = Node::FindWithTag("Missions");
        ASSERT_NE(missions, nullptr);
        for (const char* name : {"Intruder", "Cortege_1", "Cortege_2", "Cortege_3", "Cortege_4"}) {
            Node* car = kit::FindBelow(missions, name);
            ASSERT_NE(car, nullptr) << name;
            cars.push_back(car);
        }
    }
    void TearDown() override {
        EngineFixture::TearDown();
        VehicleRoadHint::Get().nearestRoad = nullptr;
    }
    static float FromLane(const Vec3& p, Vec3* laneForward = nullptr) {
        Vec3 point, forward;
        RoadGraph::Current()->NearestOnRoad(p, point, forward);
        if (laneForward) *laneForward = glm::normalize(Vec3(forward.x, 0.f, forward.z));
        return glm::length(Vec2(point.x - p.x, point.z - p.z));
    }
    // Points round the outline of the car's body box on the ground.
    static std::vector<Vec3> Outline(Node* car) {
        auto* box = car->GetComponent<BoxCollider>();
        std::vector<Vec3> out;
        if (!box) return out;
        const Vec3 half = box->size * 0.5f;
        constexpr int kSteps = 8;
        for (int i = 0; i <= kSteps; ++i) {
            const float t = -1.f + 2.f * float(i) / kSteps;
            for (Vec3 local : {Vec3(half.x * t, 0.f, half.z), Vec3(half.x * t, 0.f, -half.z),
                               Vec3(half.x, 0.f, half.z * t), Vec3(-half.x, 0.f, half.z * t)})
                out.push_back(car->TransformPoint(box->center + local));
        }
        return out;
    }
    TownLayout layout;
    std::vector<Node*> cars;
};

TEST_F(ParkedMissionCars, StandClearOfEveryLaneFacingAlongTheRoad) {
    for (Node* car : cars) {
        const std::vector<Vec3> outline = Outline(car);
        ASSERT_FALSE(outline.empty()) << car->name << " has no body box";
        float nearest = 1e9f;
        for (const Vec3& p : outline) nearest = std::min(nearest, FromLane(p));
        EXPECT_GE(nearest, kPassingHalfWidth) << car->name << " stands in a lane";
        // Beside the lane it leaves from, not off somewhere in a block.
        Vec3 lane;
        EXPECT_LT(FromLane(car->position(), &lane), 4.f) << car->name;
        EXPECT_GT(std::abs(glm::dot(car->forward(), lane)), 0.97f) << car->name;
        EXPECT_GT(car->up().y, 0.97f) << car->name << " is not standing level";
    }
}

TEST_F(ParkedMissionCars, PullOutOntoTheLaneWhenTheirMissionStarts) {
    std::vector<Vec3> parkedAt;
    for (Node* car : cars) parkedAt.push_back(car->position());
    auto* escort = Node::FindObjectOfType<TupleMissionController>(true);
    auto* intruder = Node::FindObjectOfType<StopIntruderMission>(true);
    ASSERT_NE(escort, nullptr);
    ASSERT_NE(intruder, nullptr);
    escort->OnMissionStart();
    intruder->RestartMission();
    // Each is seen driving along a lane well away from where it was parked.
    std::vector<bool> onLane(cars.size(), false);
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Frames(1);
        for (size_t i = 0; i < cars.size(); ++i) {
            const Vec3 p = cars[i]->position();
            if (glm::length(p - parkedAt[i]) > 10.f && FromLane(p) < 0.6f) onLane[i] = true;
        }
    }
    for (size_t i = 0; i < cars.size(); ++i) {
        EXPECT_TRUE(onLane[i]) << cars[i]->name << " never drove off along a lane";
        EXPECT_GT(cars[i]->up().y, 0.9f) << cars[i]->name;
    }
}

}  // namespace
}  // namespace vorn
