#pragma once
// Seedable random source shared by the game. Range(int) excludes max, Range(float) includes it.
#include <cstdint>
#include <random>

namespace vorn {

class Random {
public:
    static void Seed(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // 0..1
    static std::mt19937& Engine();
};

}  // namespace vorn
