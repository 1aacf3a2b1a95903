/*
 * Keeps one process-wide quality level that starts at the highest and is clamped on every set, so
 * the getter can return it unchecked.
 */
#include "engine/QualitySettings.h"

#include <algorithm>

#include "engine/Log.h"

namespace vorn {
namespace {
int current = QualitySettings::LEVEL_COUNT - 1;
}

int QualitySettings::GetQualityLevel() {
    return current;
}

void QualitySettings::SetQualityLevel(int level) {
    const int clamped = std::clamp(level, 0, LEVEL_COUNT - 1);
    if (clamped != level) Log::Warning("Quality level {} does not exist; using {}", level, clamped);
    current = clamped;
}

std::string_view QualitySettings::Name(int level) {
    static constexpr std::string_view names[] = {"Low", "Medium", "High"};
    // The range test comes before the index, so 3 or -1 gives "?".
    return level >= 0 && level < LEVEL_COUNT ? names[level] : "?";
}

}  // namespace vorn
