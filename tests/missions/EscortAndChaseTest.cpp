// The escort's crash rule (only the player's car driving into a cortege car fails it), the
// autopilot's place behind the column, and starting a mission from a script.
#include <gtest/gtest.h>

#include "engine/Collider.h"
#include "engine/Node.h"
#include "missions/CollisionEvents.h"
#include "missions/MissionDirector.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(EscortCrash, OnlyTheCarThatDroveInStrikes) {
    // The cortege car is "own"; the player's car comes from behind (-z), so the contact normal,
    // from the other body towards this one, is +z.
    struct Case {
        const char* what;
        Vec3 own, player;  // velocities just before the contact, m/s
        bool struck;
    } cases[] = {
        {"player runs into a standing car", {0, 0, 0}, {0, 0, 6}, true},
        {"player runs into a car braking in front", {0, 0, 5}, {0, 0, 9}, true},
        {"cortege car backs into the standing player", {0, 0, -3}, {0, 0, 0}, false},
        {"cortege car backs faster than the player creeps", {0, 0, -4}, {0, 0, 1}, false},
        {"both at each other alike", {0, 0, -3}, {0, 0, 3}, true},
    };
    for (const Case& c : cases) {
        Collision hit;
        hit.normal = Vec3(0, 0, 1);
        hit.relativeVelocity = c.own - c.player;
        hit.relativeSpeed = glm::length(hit.relativeVelocity);
        EXPECT_EQ(CollisionEvents::StruckBy(c.own, hit), c.struck) << c.what;
    }
}

TEST(EscortAutopilot, KeepsItsPlaceBehindTheLastCar) {
    const float gap = 13.f, maxKmh = 50.f;
    const Vec3 last(0, 0, 100);
    auto speedAt = [&](float behind, float lastKmh) {
        return EscortFollowSpeed(last - Vec3(0, 0, behind), last, lastKmh, maxKmh, gap);
    };
    EXPECT_NEAR(speedAt(gap, 30.f), 30.f, 0.01f) << "in place: the column's speed";
    EXPECT_LT(speedAt(8.f, 30.f), 30.f) << "too close: drops back";
    EXPECT_GT(speedAt(20.f, 30.f), 30.f) << "behind: closes in";
    EXPECT_EQ(speedAt(7.f, 0.f), 0.f) << "the column stands: so does it, short of it";
    EXPECT_EQ(speedAt(200.f, 30.f), maxKmh) << "far behind: no faster than allowed";
    // Closing in on a standing column it can always still stop (3.5 m/s^2) before 0.6 gaps.
    for (float behind : {60.f, 40.f, 25.f, 15.f}) {
        const float v = speedAt(behind, 0.f) / 3.6f;
        EXPECT_LE(v * v / (2.f * 3.5f), behind - 0.6f * gap + 0.01f) << behind;
    }
}

class ScriptedMission : public testing::EngineFixture {};

TEST_F(ScriptedMission, AnUnknownNameIsLoggedAndStartsNothing) {
    MissionDirector::Request("", false);
    Node* n = Node::Create("Missions");
    auto* d = n->AddComponent<MissionDirector>();
    Frames(1);
    EXPECT_EQ(d->ReportedName(), "none");
    d->StartMission("parade");
    EXPECT_TRUE(log->Contains("no mission \"parade\""));
    EXPECT_EQ(d->ReportedName(), "none");
    d->StartMission("escort");
    // The level has no escort here: the director says so and reports the one asked for.
    Frames(1);
    EXPECT_EQ(d->ReportedName(), "escort");
    EXPECT_STREQ(MissionStateName(d->StateOf("escort")), "idle");
    d->GoToStart("escort");
    EXPECT_TRUE(log->Contains("no start point for \"escort\""));
}

}  // namespace
}  // namespace vorn
