// What the computer driver looks out for beyond the car right in front: cars that will cross
// its path (timing, not only where they are now), and a forward cast that follows its own lane
// through a bend instead of looking across the oncoming one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/vehicle/AiDriver.h"

namespace vorn {
namespace {

// North along x = 0 from z = -20, a point every 5 m.
std::vector<Vec3> North() {
    std::vector<Vec3> p;
    for (float z = -20.f; z <= 200.f; z += 5.f) p.push_back(Vec3(0, 0, z));
    return p;
}

TEST(AiLookOut, FindsTheCarsThatWillMeetItNotThoseThatPassClear) {
    const auto path = North();
    AiCarState car;
    car.position = Vec3(0, 0, 0);
    car.forward = Vec3(0, 0, 1);
    car.speedKmh = 36.f;  // 10 m/s, held: target 36 km/h
    struct Case {
        const char* what;
        AiOtherCar other;
        bool meets;
        float nearKm;  // where along the path, metres, when it meets (0: don't care)
    } cases[] = {
        // From the east across z = 20: there in 2 s, as we are.
        {"crossing, there when we are", {{16, 0, 20}, {-8, 0, 0}, {-1, 0, 0}}, true, 20.f},
        // The same crossing, but it gets there 2.5 s after we have gone through.
        {"crossing well after us", {{36, 0, 20}, {-8, 0, 0}, {-1, 0, 0}}, false, 0.f},
        // Its way runs 5 m to the side the whole time.
        {"oncoming in the other lane", {{-5, 0, 60}, {0, 0, -10}, {0, 0, -1}}, false, 0.f},
        {"behind, going our way faster", {{0, 0, -12}, {0, 0, 14}, {0, 0, 1}}, false, 0.f},
        {"standing in our lane ahead", {{0, 0, 25}, {0, 0, 0}, {0, 0, 1}}, true, 20.6f},
        {"ahead, as fast as we are", {{0, 0, 15}, {0, 0, 10}, {0, 0, 1}}, false, 0.f},
    };
    for (const Case& c : cases) {
        const AiOtherCar others[] = {c.other};
        int cursor = 0;
        cursor = AiAdvanceCursor(path, false, cursor, car.position);
        const float d = AiMeetingDistance(path, false, cursor, car, 36.f, others, AiTuning{});
        EXPECT_EQ(d >= 0.f, c.meets) << c.what << " " << d;
        if (c.meets && c.nearKm > 0.f) EXPECT_NEAR(d, c.nearKm, 3.f) << c.what;
    }
    // Nothing near: nothing to meet.
    int cursor = 0;
    EXPECT_LT(AiMeetingDistance(path, false, cursor, car, 36.f, {}, AiTuning{}), 0.f);
}

TEST(AiLookOut, ForwardCastFollowsTheLaneRoundABend) {
    // North to z = 20, then a right-hand quarter circle of 15 m to the east.
    std::vector<Vec3> path;
    for (float z = 0.f; z <= 20.f; z += 5.f) path.push_back(Vec3(0, 0, z));
    for (int i = 1; i <= 9; ++i) {
        const float a = glm::radians(10.f * float(i));
        path.push_back(Vec3(15.f - 15.f * std::cos(a), 0, 20.f + 15.f * std::sin(a)));
    }
    for (int i = 1; i <= 4; ++i) path.push_back(Vec3(15.f + 5.f * float(i), 0, 35.f));
    const Vec3 pos(0, 0, 12), fwd(0, 0, 1);
    const Vec3 nose = pos + fwd * 2.5f + Vec3(0, 0.75f, 0);
    Vec3 line[kAiCastPoints];
    const int n = AiCastLine(path, false, 2, pos, fwd, nose, 2.5f, 36.f, line);
    ASSERT_GE(n, 3) << "a bend needs more than one leg";
    EXPECT_EQ(line[0], nose);
    // Every bend point of the cast lies on the lane (a straight cast would be 15 m off it at
    // the end), at the nose's height.
    for (int i = 1; i < n; ++i) {
        float nearest = 1e9f;
        for (const Vec3& p : path)
            nearest = std::min(nearest, glm::length(Vec3(p.x - line[i].x, 0, p.z - line[i].z)));
        EXPECT_LT(nearest, 3.f) << "point " << i;
        EXPECT_FLOAT_EQ(line[i].y, 0.75f);
    }
    EXPECT_GT(line[n - 1].x, 8.f) << "the cast should reach round the corner";

    // A straight lane is one leg, as long as asked.
    const auto north = North();
    const int m =
        AiCastLine(north, false, 4, Vec3(0, 0, 0), fwd, Vec3(0, 0.75f, 2.5f), 2.5f, 30.f, line);
    ASSERT_EQ(m, 2);
    EXPECT_NEAR(line[1].z - line[0].z, 30.f, 0.5f);
}

}  // namespace
}  // namespace vorn
