#pragma once
// What a car of the catalogue looks like: its body, wheels, lamps, plate and colour entries. One
// design per file in designs/; CarTemplates builds the models from them.
#include <string>
#include <vector>

#include "content/art/CarMeshes.h"
#include "engine/Math.h"
#include "garage/ColorState.h"

namespace vorn::cars {

using art::CarBodySpec;
using art::GrilleStyle;
using art::LampShape;
using art::RimStyle;
using Lock = ColorLockType;

inline Color Hex(const char* hex) {
    return Color::FromHex(hex);
}

// The game's palette: muted street colours with a few loud ones.
namespace palette {
inline const Color SIGNAL_RED = Hex("#C8323C");
inline const Color IVORY = Hex("#EDE6D6");
inline const Color MIDNIGHT = Hex("#1F2F4F");
inline const Color GRAPHITE = Hex("#3A3D42");
inline const Color SAGE = Hex("#8FA38A");
inline const Color MUSTARD = Hex("#D9A532");
inline const Color TEAL = Hex("#2A7F86");
inline const Color CORAL = Hex("#E8735A");
inline const Color SILVER = Hex("#B8BCC2");
inline const Color INK = Hex("#141518");
inline const Color RACING_GREEN = Hex("#1F4D36");
inline const Color SKY = Hex("#7FB2D9");
inline const Color ORANGE = Hex("#E0672B");
inline const Color GOLD = Hex("#C9A54A");
inline const Color WHITE = Hex("#F4F4F2");
inline const Color TYRE = Hex("#1B1B1D");
inline const Color TRIM = Hex("#232427");
inline const Color INTERIOR = Hex("#2B2A2E");
inline const Color GLASS = Hex("#1E2A33");
inline const Color HEAD_LAMP = Hex("#FFF4D6");
inline const Color TAIL_LAMP = Hex("#D01E24");
inline const Color PLATE_INK = Hex("#1A2340");
}  // namespace palette

struct Paint {
    Color color;
    Lock lock = Lock::None;
    float hours = 0.f;       // ByTime
    float minutes = 1.f;     // Timed
    bool metallic = false;   // entry brings a metallic paint material
    bool blackTrim = false;  // extra painted parts stay black
    bool matt = false;       // entry brings a matt paint material (no clear coat)
};

struct Design {
    std::string id;
    std::string name;  // node and path name
    CarBodySpec body;
    float wheelRadius = 0.33f;
    float wheelWidth = 0.24f;
    float axleRear = 0.2f, axleFront = 0.8f;
    std::vector<RimStyle> wheelSets{RimStyle::Steel};
    bool spoilers = false;
    bool hoodScoop = false;
    bool lightBar = false;
    bool livery = false;   // police markings painted over the body colour
    bool pushBar = false;  // a guard in front of the grille
    bool bed = false;
    float bedFrom = 0.f, bedTo = 0.f;
    float headLampY = 0.7f, tailLampY = 0.75f;
    Vec2 headLampSize{0.3f, 0.1f}, tailLampSize{0.26f, 0.1f};
    float plateY = 0.55f;
    std::vector<Paint> paints;
    int defaultColor = 0;
    std::string number = "PLAYER";
};

// One function per car, in designs/<Car>.cpp.
Design Sedan();
Design Hatchback();
Design Pickup();
Design Coupe();
Design Police();
Design Van();

}  // namespace vorn::cars
