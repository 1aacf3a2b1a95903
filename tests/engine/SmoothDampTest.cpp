/*
 * Steps SmoothDamp with fixed inputs and checks that it approaches the target without passing it,
 * ignores zero or negative time steps and respects a speed limit.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"

namespace vorn {
namespace {

TEST(SmoothDamp, ClosesInWithoutOvershootInAboutItsTime) {
    for (float target : {0.f, 10.f}) {
        float v = 0.f, x = 5.f;
        const float start = x;
        for (int i = 0; i < 50; ++i) {  // one second at 50 steps a second
            const float before = x;
            x = SmoothDamp(x, target, v, 0.25f, 0.02f);
            EXPECT_LE(std::abs(x - target), std::abs(before - target) + 1e-6f);
            EXPECT_TRUE(target > start ? x <= target : x >= target) << "overshot " << x;
        }
        // One second is four times the 0.25 smoothing time. From 5 away, at most 0.25 may remain.
        EXPECT_NEAR(x, target, 0.05f * std::abs(start - target));
    }
}

TEST(SmoothDamp, NoTimeMeansNoChange) {
    float v = 1.f;
    EXPECT_EQ(SmoothDamp(3.f, 0.f, v, 1.f, 0.f), 3.f);
    EXPECT_EQ(v, 1.f);
    EXPECT_EQ(SmoothDamp(3.f, 0.f, v, 1.f, -0.5f), 3.f);
}

TEST(SmoothDamp, MaxSpeedLimitsEachStep) {
    float v = 0.f;
    const float x = SmoothDamp(100.f, 0.f, v, 0.01f, 0.02f, 10.f);
    // The allowed drop is 10 times 0.01, or 0.1, plus 0.001 of slack, so x must be at least
    // 99.899.
    EXPECT_GE(x, 100.f - 10.f * 0.01f - 1e-3f);
}

}  // namespace
}  // namespace vorn
