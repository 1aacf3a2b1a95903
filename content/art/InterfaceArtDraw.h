#pragma once
// Drawing helpers and picture makers shared by the interface art's sources (shapes, icons, logo
// and backgrounds). Only for content/art/Interface*.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "content/art/Palette.h"
#include "content/art/Raster.h"
#include "engine/render/Sprite.h"

namespace vorn::art::interface_draw {

using sdf::Capsule;
using sdf::Circle;
using sdf::Polygon;
using sdf::Ring;
using sdf::RoundBox;

using namespace palette;
inline const Color WHITE = Color::White();

inline Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}
inline Color Mix(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, t);
}

// Deterministic scatter for decorations (the same picture every run).
struct Scatter {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

std::shared_ptr<Sprite> ToSprite(const Raster& r, const std::string& name, bool mips = false);

// Sliced and simple shapes (white).
std::shared_ptr<Sprite> Button();
std::shared_ptr<Sprite> ButtonOutline();
std::shared_ptr<Sprite> ButtonShadow();
std::shared_ptr<Sprite> Panel();
std::shared_ptr<Sprite> Pill();
std::shared_ptr<Sprite> CircleShape();
std::shared_ptr<Sprite> FocusRing();
std::shared_ptr<Sprite> FadeRight();
std::shared_ptr<Sprite> FocusRingRound();
std::shared_ptr<Sprite> Glow();
std::shared_ptr<Sprite> Gradient();

// Icons: a signed-distance shape on a 128 x 128 canvas, filled white.
using Shape = std::function<float(Vec2)>;
std::shared_ptr<Sprite> Icon(const std::string& name, const Shape& shape);
float Play(Vec2 p);
float SteeringWheel(Vec2 p);
float Garage(Vec2 p);
float Power(Vec2 p);
float Star(Vec2 p);
float Tiles(Vec2 p);
float Bubble(Vec2 p);
float Video(Vec2 p);
float Lock(Vec2 p);
float Back(Vec2 p);
float Close(Vec2 p);
float Check(Vec2 p);
float Gear(Vec2 p);
float Coin(Vec2 p);
float Fuel(Vec2 p);
float Trophy(Vec2 p);
float CarSide(Vec2 p);
float Flag(Vec2 p);
float Sound(Vec2 p);
float SoundOff(Vec2 p);

// The splash logo and the painted backgrounds.
std::shared_ptr<Sprite> Logo();
struct Scene {
    float focusX;   // vanishing point of the road, fraction of the width
    float horizon;  // fraction of the height
    bool skyline;
    bool night;
    uint32_t seed;
};
// A road running into a dusk (or night) horizon.
std::shared_ptr<Sprite> Backdrop(int w, int h, const Scene& s, const std::string& name);
// A small day or night town scene for the level buttons.
std::shared_ptr<Sprite> Town(bool night, const std::string& name);

}  // namespace vorn::art::interface_draw
