/*
 * Reads the samples of the built-in sounds and checks their peak level and, for the looping ones,
 * the seam between end and start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/art/Sounds.h"

namespace vorn {
namespace {

// Largest difference between neighbouring samples, or 0 with fewer than two. It serves as the
// sound's own measure of normal steepness, so the seam needs no fixed threshold.
float MaxStep(const std::vector<float>& s) {
    float m = 0;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}

TEST(Sounds, GeneratedSoundsAreAudibleAndWithinFullScale) {
    for (auto clip :
         {Sounds::Click(), Sounds::Horn(), Sounds::EngineLoop(), Sounds::Siren(), Sounds::Coin()}) {
        ASSERT_NE(clip, nullptr);
        const auto& s = clip->Data();
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << clip->name;
        EXPECT_LE(peak, 1.f) << clip->name;
    }
}

TEST(Sounds, LoopsJoinWithoutAJump) {
    for (auto clip : {Sounds::Horn(), Sounds::EngineLoop(), Sounds::Siren()}) {
        const auto& s = clip->Data();
        // Wrapping from the last sample to the first is no bigger a step than any inside.
        EXPECT_LE(std::abs(s.front() - s.back()), MaxStep(s) * 1.05f) << clip->name;
    }
}

}  // namespace
}  // namespace vorn
