#pragma once
// The platform's graphics quality level: 0 "Low", 1 "Medium", 2 "High" (the default). Each level
// is a tier of renderer settings (QualityTier); the desktop renderer takes the current tier's
// values whenever the level changes, and the mirror camera reads its own part every frame.
// The game chooses the level (stored choice, or one that suits the device); the engine only
// holds it.
#include <string_view>

namespace vorn {

struct QualityTier {
    // Most of the screen's resolution (per side) the 3D picture is drawn at; the interface is
    // always sharp. On a software renderer the picture may drop further while frames are slow.
    float renderScale = 1.f;
    int shadowMapSize = 1024;
    bool softShadows = true;      // filtered shadow edges; off: one nearest texel, harder
    float shadowDistance = 40.f;  // metres of the view the sun's shadows cover
    // Surfaces nearer than this (metres) are lit per pixel; farther ones at their vertices.
    float pixelLightingDistance = 1e9f;
    // Surfaces no lamp reaches are lit at their vertices at any distance: the sun's light on a
    // flat face is the same everywhere on it, only its highlight loses its shape.
    bool vertexLitInDaylight = false;
    int pixelLights = 4;            // lamps per pixel on a near surface (at most four)
    float drawDistanceScale = 1.f;  // the per-layer draw distances are multiplied by this
    // The rear-view mirror: shown at all, drawn every Nth frame (its picture stays between),
    // at this share of its size per side, and with the sun's shadows or without.
    bool mirror = true;
    int mirrorInterval = 1;
    float mirrorResolution = 1.f;
    bool mirrorShadows = true;
};

struct QualitySettings {
    static constexpr int LEVEL_COUNT = 3;
    static constexpr int LOW = 0, MEDIUM = 1, HIGH = 2;
    static int GetQualityLevel();
    // Out-of-range levels are clamped (and logged).
    static void SetQualityLevel(int level);
    static std::string_view Name(int level);
    // A level's settings (out-of-range levels read as the nearest one); the current level's.
    static const QualityTier& Tier(int level);
    static const QualityTier& Current() { return Tier(GetQualityLevel()); }
};

}  // namespace vorn
