#include "engine/QualitySettings.h"

#include <algorithm>

#include "engine/Log.h"

namespace vorn {
namespace {

int current = QualitySettings::LEVEL_COUNT - 1;

QualityTier MakeLow() {
    QualityTier t;
    t.renderScale = 0.65f;
    t.shadowMapSize = 512;
    t.softShadows = false;
    t.shadowDistance = 30.f;
    // The road under the car keeps its head-lamp pool; everything else is lit at the vertices.
    t.pixelLightingDistance = 8.f;
    t.pixelLights = 1;
    t.vertexLitInDaylight = true;
    t.drawDistanceScale = 0.7f;
    t.mirror = false;
    t.mirrorInterval = 2;
    t.mirrorResolution = 0.5f;
    t.mirrorShadows = false;
    return t;
}

QualityTier MakeMedium() {
    QualityTier t;
    t.renderScale = 0.8f;
    t.shadowMapSize = 1024;
    t.softShadows = true;
    t.shadowDistance = 40.f;
    t.pixelLightingDistance = 20.f;
    t.pixelLights = 3;
    t.vertexLitInDaylight = true;
    t.drawDistanceScale = 0.85f;
    t.mirror = true;
    t.mirrorInterval = 2;
    t.mirrorResolution = 0.5f;
    t.mirrorShadows = false;
    return t;
}

QualityTier MakeHigh() {
    QualityTier t;  // the full picture; only the small mirror is drawn less often
    t.mirrorInterval = 2;
    t.mirrorResolution = 0.75f;
    return t;
}

}  // namespace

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

const QualityTier& QualitySettings::Tier(int level) {
    static const QualityTier tiers[LEVEL_COUNT] = {MakeLow(), MakeMedium(), MakeHigh()};
    return tiers[std::clamp(level, 0, LEVEL_COUNT - 1)];
}

}  // namespace vorn
