// The computer driver's decisions, without a physics world: steering, speed for bends and
// obstacles, and what it does when stuck. The last test drives a simple car model round the
// town's lanes with them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vehicle/AiDriver.h"
#include "world/TownPlan.h"

namespace vorn {
namespace {

std::vector<Vec3> Straight(Vec3 from, Vec3 dir, float length, float step = 10.f) {
    std::vector<Vec3> out;
    for (float s = 0; s <= length + 1e-3f; s += step) out.push_back(from + dir * s);
    return out;
}

// Straight north for `before` metres, then a right-hand quarter circle of `radius`, then east.
std::vector<Vec3> StraightThenBend(float before, float radius) {
    std::vector<Vec3> p = Straight({0, 0, 0}, {0, 0, 1}, before, 5.f);
    for (int i = 1; i <= 12; ++i) {
        float a = glm::radians(90.f * float(i) / 12.f);
        p.push_back(Vec3(radius - radius * std::cos(a), 0, before + radius * std::sin(a)));
    }
    for (int i = 1; i <= 10; ++i) p.push_back(Vec3(radius + 10.f * float(i), 0, before + radius));
    return p;
}

TEST(AiDriving, SteersTowardsThePathFromEitherSide) {
    struct Case {
        float pathX;
        float headingDeg;  // car's heading, clockwise from north
        int sign;
    } cases[] = {{3.f, 0.f, 1}, {-3.f, 0.f, -1}, {0.f, 0.f, 0}, {0.f, 30.f, -1}, {0.f, -30.f, 1}};
    for (const Case& c : cases) {
        auto path = Straight({c.pathX, 0, -20}, {0, 0, 1}, 200.f);
        AiCarState car;
        float h = glm::radians(c.headingDeg);
        car.forward = Vec3(std::sin(h), 0, std::cos(h));
        car.speedKmh = 30;
        int cursor = 0;
        AiControls out = AiDriveStep(car, path, false, cursor, 50.f, -1.f, AiTuning{});
        if (c.sign == 0) {
            EXPECT_NEAR(out.steer, 0.f, 0.02f);
        } else {
            EXPECT_GT(out.steer * float(c.sign), 0.05f) << c.pathX << " " << c.headingDeg;
        }
        EXPECT_GT(out.throttle, 0.f);
        EXPECT_EQ(out.brake, 0.f);
    }
}

TEST(AiDriving, SlowsBeforeABendInTimeAndNotOnAStraight) {
    AiTuning tuning;
    const float radius = 20.f;
    auto path = StraightThenBend(300.f, radius);
    const float bendKmh = std::sqrt(tuning.lateralAccel * radius) * 3.6f;
    struct Case {
        float z;      // car position along the straight
        float speed;  // km/h
        bool brakes;
    } cases[] = {{0.f, 90.f, false}, {265.f, 90.f, true}, {295.f, bendKmh, false}};
    for (const Case& c : cases) {
        AiCarState car;
        car.position = Vec3(0, 0, c.z);
        car.speedKmh = c.speed;
        int cursor = 0;
        AiControls out = AiDriveStep(car, path, false, cursor, 100.f, -1.f, tuning);
        EXPECT_EQ(out.brake > 0.f, c.brakes) << "at " << c.z << " m";
        if (!c.brakes) {
            EXPECT_GT(out.throttle, 0.f) << "at " << c.z << " m";
        }
    }
    // In the bend itself the wanted speed is about what the bend allows.
    int bend = AiAdvanceCursor(path, false, 60, Vec3(radius * 0.3f, 0, 300.f + radius * 0.7f));
    float limit = AiCurveSpeedLimit(path, false, bend,
                                    Vec3(radius * 0.3f, 0, 300.f + radius * 0.7f), 30.f, tuning);
    EXPECT_NEAR(limit, bendKmh, bendKmh * 0.25f);
    // A long straight puts no limit on the speed.
    auto straight = Straight({0, 0, 0}, {0, 0, 1}, 2000.f);
    EXPECT_GT(AiCurveSpeedLimit(straight, false, 0, Vec3(0.f), 200.f, tuning), 300.f);
}

TEST(AiDriving, BrakesForWhatIsAheadAndHoldsStillWithoutReversing) {
    auto path = Straight({0, 0, 0}, {0, 0, 1}, 500.f);
    AiTuning tuning;
    struct Case {
        float obstacle;  // metres, negative: clear
        float speed;
        bool brake, handbrake, throttle;
    } cases[] = {{-1.f, 50.f, false, false, true},
                 {8.f, 50.f, true, false, false},
                 {3.f, 0.f, false, true, false},
                 {60.f, 20.f, false, false, true}};
    for (const Case& c : cases) {
        AiCarState car;
        car.position = Vec3(0, 0, 10);
        car.speedKmh = c.speed;
        int cursor = 0;
        AiControls out = AiDriveStep(car, path, false, cursor, 60.f, c.obstacle, tuning);
        EXPECT_EQ(out.brake > 0.2f, c.brake) << c.obstacle << " m at " << c.speed;
        EXPECT_EQ(out.handbrake > 0.f, c.handbrake) << c.obstacle << " m at " << c.speed;
        EXPECT_EQ(out.throttle > 0.f, c.throttle) << c.obstacle << " m at " << c.speed;
    }
}

TEST(AiDriving, StopsAtTheEndOfAnOpenPathAndGoesRoundALoop) {
    auto path = Straight({0, 0, 0}, {0, 0, 1}, 100.f);
    AiCarState car;
    car.position = Vec3(0, 0, 99.5f);
    int cursor = 0;
    AiControls end = AiDriveStep(car, path, false, cursor, 50.f, -1.f, AiTuning{});
    EXPECT_EQ(end.throttle, 0.f);
    EXPECT_GT(end.handbrake, 0.f);
    // The same points as a loop: the last segment leads back to the first point, so go on.
    std::vector<Vec3> square = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
    car.position = Vec3(100, 0, 20);
    car.forward = Vec3(0, 0, -1);
    car.speedKmh = 20;
    cursor = 2;
    AiControls loop = AiDriveStep(car, square, true, cursor, 50.f, -1.f, AiTuning{});
    EXPECT_EQ(cursor, 2);
    EXPECT_GT(loop.throttle, 0.f);
}

TEST(AiDriving, CursorDoesNotJumpToAnotherLegOfTheSamePath) {
    // A hairpin: up the x = 0 line, round, and back down 8 m away.
    std::vector<Vec3> path = Straight({0, 0, 0}, {0, 0, 1}, 100.f);
    auto back = Straight({8, 0, 100}, {0, 0, -1}, 100.f);
    path.insert(path.end(), back.begin(), back.end());
    int cursor = 2;
    // Car drifted towards the return leg but is still closer in order to the first.
    cursor = AiAdvanceCursor(path, false, cursor, Vec3(4.5f, 0, 30.f));
    EXPECT_LT(cursor, 10);
    EXPECT_GE(cursor, 2);
    // After a reset far along the path the whole path is searched.
    auto road = Straight({0, 0, 0}, {0, 0, 1}, 300.f);
    EXPECT_EQ(AiAdvanceCursor(road, false, 2, Vec3(1.f, 0, 205.f)), 20);
}

TEST(AiDriving, RecoveryBacksOffWhenStuckAndResetsAfterRepeatedFailures) {
    AiRecovery r;
    const float dt = 0.02f;
    auto run = [&](float seconds, bool wants, float speed) {
        AiRecovery::Action last = AiRecovery::Action::Drive;
        bool sawReset = false;
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) {
            last = r.Update(dt, wants, speed);
            sawReset = sawReset || last == AiRecovery::Action::Reset;
        }
        return std::make_pair(last, sawReset);
    };
    // Waiting behind a car (not wanting to move) is not being stuck.
    EXPECT_EQ(run(10.f, false, 0.f).first, AiRecovery::Action::Drive);
    // Pushing against a wall: after stuckSeconds it reverses for reverseSeconds.
    EXPECT_EQ(run(r.stuckSeconds - 0.1f, true, 0.f).first, AiRecovery::Action::Drive);
    EXPECT_EQ(run(0.2f, true, 0.f).first, AiRecovery::Action::Reverse);
    EXPECT_EQ(run(r.reverseSeconds - 0.3f, true, 0.f).first, AiRecovery::Action::Reverse);
    EXPECT_EQ(run(0.4f, true, 0.f).first, AiRecovery::Action::Drive);
    EXPECT_EQ(r.tries(), 1);
    // Still stuck every time: the car is reset once the tries run out, and the count restarts.
    auto res = run((r.stuckSeconds + r.reverseSeconds) * float(r.triesBeforeReset + 1), true, 0.f);
    EXPECT_TRUE(res.second);
    EXPECT_LE(r.tries(), 1);
    // Getting away for good clears the count.
    r.Clear();
    run(r.stuckSeconds + 0.1f, true, 0.f);
    run(r.reverseSeconds + 0.1f, true, 0.f);
    EXPECT_EQ(r.tries(), 1);
    run(4.f, true, 30.f);
    EXPECT_EQ(r.tries(), 0);
}

// A kinematic bicycle: enough to see whether the decisions keep a car on its lane.
struct ModelCar {
    Vec3 pos{0.f};
    float heading = 0;  // radians, clockwise from +z
    float speed = 0;    // m/s
    void Step(const AiControls& c, const AiTuning& t, float dt) {
        float accel =
            c.throttle * 3.5f - c.brake * 8.f - (c.handbrake > 0 ? 8.f : 0.f) - 0.02f * speed;
        speed = std::max(0.f, speed + accel * dt);
        float wheel = c.steer * glm::radians(t.maxSteerDegrees);
        heading += speed / t.wheelBase * std::tan(wheel) * dt;
        pos += Vec3(std::sin(heading), 0, std::cos(heading)) * speed * dt;
    }
    Vec3 forward() const { return Vec3(std::sin(heading), 0, std::cos(heading)); }
};

float DistanceToPath(const std::vector<Vec3>& path, Vec3 p) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Vec3 a = path[i], ab = path[i + 1] - a;
        float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

TEST(AiDriving, DrivesALapOfTheTownOnItsLane) {
    TownPlan plan = MakeTownPlan(1);
    const RoadGraph& g = plan.graph;
    // Out from the centre to the far side of the ring and back: grid turns, the ring's
    // corners, T-junctions and a bridge.
    int a = g.Nearest(Vec3(50, 0, -2.5f)), b = g.Nearest(Vec3(-250, 0, 302.5f));
    auto there = g.Route(a, b), back = g.Route(b, a);
    ASSERT_FALSE(there.empty());
    ASSERT_FALSE(back.empty());
    std::vector<Vec3> path;
    for (int n : there) path.push_back(g.nodes[size_t(n)].position);
    for (size_t i = 1; i < back.size(); ++i) path.push_back(g.nodes[size_t(back[i])].position);

    AiTuning tuning;
    ModelCar car;
    car.pos = path[0];
    Vec3 d = path[1] - path[0];
    car.heading = std::atan2(d.x, d.z);
    int cursor = 0;
    float worst = 0, distance = 0, maxLateral = 0, length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::length(path[i] - path[i - 1]);
    const float dt = 0.02f;
    int steps = 0;
    for (int step = 0; step < 60 * 50 * 3 && cursor < int(path.size()) - 3; ++step) {
        AiCarState s{car.pos, car.forward(), car.speed * 3.6f};
        AiControls c = AiDriveStep(s, path, false, cursor, 60.f, -1.f, tuning);
        float before = car.heading;
        Vec3 p0 = car.pos;
        car.Step(c, tuning, dt);
        distance += glm::length(car.pos - p0);
        maxLateral = std::max(maxLateral, std::abs(car.heading - before) / dt * car.speed);
        worst = std::max(worst, DistanceToPath(path, car.pos));
        ++steps;
    }
    EXPECT_GE(cursor, int(path.size()) - 4) << "did not finish the lap";
    EXPECT_LT(worst, 1.5f) << "left its lane";
    EXPECT_LT(maxLateral, tuning.lateralAccel * 1.6f) << "took a bend too fast";
    EXPECT_GT(length, 1000.f);
    EXPECT_GT(distance, 0.95f * length);
    // Not crawling: on average at least half the target speed, bends and junctions included.
    EXPECT_GT(distance / (float(steps) * dt) * 3.6f, 30.f);
}

}  // namespace
}  // namespace vorn
