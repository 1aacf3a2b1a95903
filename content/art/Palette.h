#pragma once
// The game's palette: the flat colours of the interface (scene builders use them through kit::)
// and the colours the interface's pictures are drawn in, so both always match.
#include "engine/Math.h"

namespace vorn::art::palette {

inline constexpr Color kInk{0.09f, 0.11f, 0.15f, 1.f};      // backgrounds
inline constexpr Color kPanel{0.15f, 0.18f, 0.24f, 1.f};    // panels: opaque, nothing shows through
inline constexpr Color kAccent{0.98f, 0.62f, 0.16f, 1.f};   // primary buttons, highlights
inline constexpr Color kPaper{0.95f, 0.96f, 0.98f, 1.f};    // text on dark
inline constexpr Color kMuted{0.62f, 0.67f, 0.75f, 1.f};    // secondary text
inline constexpr Color kRaised{0.23f, 0.27f, 0.35f, 1.f};   // secondary buttons, toggles off
inline constexpr Color kDanger{0.87f, 0.29f, 0.27f, 1.f};   // leaving, deleting
inline constexpr Color kShade{0.02f, 0.03f, 0.05f, 0.72f};  // dims what lies behind a dialog

// Only in the drawn pictures (logo, backgrounds, level thumbnails).
inline constexpr Color kNight{0.045f, 0.06f, 0.10f, 1.f};
inline constexpr Color kDusk{0.16f, 0.18f, 0.27f, 1.f};
inline constexpr Color kEmber{0.96f, 0.36f, 0.22f, 1.f};
inline constexpr Color kSkyBlue{0.40f, 0.62f, 0.90f, 1.f};

// Brush colours of the paint workshop: strong livery inks that read on every body colour.
inline constexpr Color kBrushInks[] = {{0.86f, 0.12f, 0.14f, 1.f}, {0.98f, 0.55f, 0.10f, 1.f},
                                       {0.99f, 0.84f, 0.16f, 1.f}, {0.20f, 0.70f, 0.28f, 1.f},
                                       {0.12f, 0.62f, 0.86f, 1.f}, {0.16f, 0.24f, 0.70f, 1.f},
                                       {0.55f, 0.22f, 0.72f, 1.f}, {0.96f, 0.42f, 0.66f, 1.f},
                                       {0.97f, 0.97f, 0.95f, 1.f}, {0.07f, 0.07f, 0.08f, 1.f}};

}  // namespace vorn::art::palette
