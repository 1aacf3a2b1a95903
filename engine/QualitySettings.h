#pragma once
// The platform's graphics quality level: 0 "Low", 1 "Medium", 2 "High" (the default). The
// desktop renders everything at every level today; screens show the level for diagnosis.
#include <string_view>

namespace vorn {

struct QualitySettings {
    static constexpr int LEVEL_COUNT = 3;
    static int GetQualityLevel();
    // Out-of-range levels are clamped (and logged).
    static void SetQualityLevel(int level);
    static std::string_view Name(int level);
};

}  // namespace vorn
