/*
 * Draws the driving level's dial, needle, steering wheel and button icons as sprites from signed
 * distance functions, which are negative inside a shape and positive outside. Shapes are joined
 * with std::min, cut with std::max or sdf::Subtract, and grown with rounded corners by subtracting
 * a few pixels. A Raster fills the result with a colour, and ToSprite turns it into a named
 * sprite. ENTRIES pairs resource paths with maker functions, and Register hands those pairs to
 * Resources, so it has to run before a path is asked for. Coordinates are pixels with y pointing
 * up.
 */
#include "content/art/DrivingArt.h"

#include <cmath>
#include <functional>
#include <string>

#include "content/art/Raster.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"

namespace vorn::art {
namespace {

using sdf::Capsule;
using sdf::Circle;
using sdf::Polygon;
using sdf::Ring;
using sdf::RoundBox;

const Color WHITE = Color::White();
const Color RED{0.93f, 0.30f, 0.26f, 1.f};

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

std::shared_ptr<Sprite> ToSprite(const Raster& r, const std::string& name) {
    // The second argument asks for mipmaps, which keep thin strokes smooth when the sprite is
    // shown smaller than its raster.
    auto s = Sprite::Create(r.ToTexture(name, true));
    s->name = name;
    return s;
}

// A point at `degrees` clockwise from straight up, `radius` from c.
Vec2 OnDial(Vec2 c, float degrees, float radius) {
    const float a = glm::radians(degrees);
    // Sine goes to x and cosine to y, so 0 points up and positive angles turn clockwise: 90
    // degrees at radius 10 gives c + (10, 0).
    return c + Vec2(std::sin(a), std::cos(a)) * radius;
}

std::shared_ptr<Sprite> Dial() {
    Raster r(256, 256);
    const Vec2 c(128.f, 128.f);
    // A dark glass face with a bright rim, ticks over the scale and the last fifth in red.
    r.Fill([&](Vec2 p) { return Circle(p, c, 124.f); }, Color(0.06f, 0.07f, 0.10f, 0.82f));
    r.Fill([&](Vec2 p) { return Ring(p, c, 121.f, 3.f); }, WithAlpha(WHITE, 0.55f));
    const float span = DrivingArt::DIAL_MAX_ANGLE - DrivingArt::DIAL_MIN_ANGLE;
    for (int i = 0; i <= 40; ++i) {
        // 41 ticks over 250 degrees lie 6.25 degrees apart: i = 0 is at -125, i = 20 straight up,
        // i = 40 at 125. Fifth ticks are longer and thicker.
        const float a = DrivingArt::DIAL_MIN_ANGLE + span * float(i) / 40.f;
        const bool major = i % 5 == 0;
        const Vec2 outer = OnDial(c, a, 108.f), inner = OnDial(c, a, major ? 88.f : 98.f);
        // Red starts at i = 32, which is 32/40 of the scale, or 75 degrees.
        const Color col = i >= 32 ? RED : WithAlpha(WHITE, major ? 0.95f : 0.6f);
        r.Fill([&](Vec2 p) { return Capsule(p, inner, outer, major ? 3.2f : 1.6f); }, col);
    }
    r.Fill([&](Vec2 p) { return Circle(p, c, 12.f); }, Color(0.85f, 0.87f, 0.9f, 1.f));
    return ToSprite(r, "Dial");
}

std::shared_ptr<Sprite> Needle() {
    Raster r(32, 128);
    // Symmetrical about x = 16, the middle of the raster, so the needle doesn't wobble as it turns
    // about its bottom centre.
    const Vec2 tip[] = {{16.f, 124.f}, {22.f, 10.f}, {10.f, 10.f}};
    r.Fill([&](Vec2 p) { return Polygon(p, tip) - 1.f; }, WHITE);
    return ToSprite(r, "Needle");
}

std::shared_ptr<Sprite> Wheel() {
    Raster r(256, 256);
    const Vec2 c(128.f, 128.f);
    auto shape = [&](Vec2 p) {
        float d = Ring(p, c, 104.f, 17.f);
        d = std::min(d, Circle(p, c, 30.f));
        // Two side spokes rise slightly towards the rim and the third drops straight down.
        d = std::min(d, Capsule(p, c, c + Vec2(-100.f, 14.f), 13.f));
        d = std::min(d, Capsule(p, c, c + Vec2(100.f, 14.f), 13.f));
        d = std::min(d, Capsule(p, c, c + Vec2(0.f, -100.f), 13.f));
        return d;
    };
    r.Fill(shape, WHITE);
    // A grip mark at the top shows how far the wheel is turned.
    r.Fill([&](Vec2 p) { return RoundBox(p, c + Vec2(0.f, 104.f), Vec2(9.f, 17.f), 4.f); },
           Color(0.98f, 0.62f, 0.16f, 1.f));
    return ToSprite(r, "Wheel");
}

constexpr float STROKE = 7.f;
using Shape = std::function<float(Vec2)>;

std::shared_ptr<Sprite> Icon(const std::string& name, const Shape& shape) {
    // The shape functions use pixel positions on a 128 x 128 square, so this size can't change
    // without rewriting their points.
    Raster r(128, 128);
    r.Fill(shape, WHITE);
    return ToSprite(r, name);
}

float Pause(Vec2 p) {
    return std::min(RoundBox(p, {46, 64}, {11, 36}, 5.f), RoundBox(p, {82, 64}, {11, 36}, 5.f));
}

float Reset(Vec2 p) {
    const Vec2 c(64, 64);
    // An open ring, three quarters round, with an arrow head at its end.
    float ring = Ring(p, c, 36.f, STROKE);
    // Degrees run anticlockwise from the right, so 90 is the top. The gap from 60 to 120 is made
    // by forcing the distance to at least 8, which is outside the shape.
    const float a = sdf::AngleOf(p, c);
    if (a > 60.f && a < 120.f) ring = std::max(ring, 8.f);
    // The ring's end at 60 degrees lies near (82, 95), under this head.
    const Vec2 head[] = {{82, 108}, {100, 84}, {70, 82}};
    return std::min(ring, Polygon(p, head) - 2.f);
}

float Camera(Vec2 p) {
    // Taking the absolute distance and subtracting 6 turns the solid box into an outline 12 pixels
    // wide.
    float d = std::abs(RoundBox(p, {64, 58}, {44, 30}, 9.f)) - 6.f;
    d = std::min(d, Ring(p, {64, 58}, 17.f, 6.f));
    d = std::min(d, RoundBox(p, {64, 94}, {16, 8}, 3.f));
    return d;
}

float Horn(Vec2 p) {
    const Vec2 bell[] = {{26, 54}, {26, 74}, {52, 74}, {92, 100}, {92, 28}, {52, 54}};
    float d = Polygon(p, bell) - 3.f;
    d = std::min(d, Capsule(p, {104, 46}, {104, 82}, 5.f));
    return d;
}

float Headlight(Vec2 p) {
    // A lamp's half dome facing left, its beams going left.
    float dome = std::max(Circle(p, {82, 64}, 30.f), 52.f - p.x);
    float d = std::min(dome, Capsule(p, {52, 34}, {52, 94}, 5.f));
    // The beams end at x = 43 with their round caps, 4 pixels short of the plate's left edge at
    // 47.
    for (float y : {38.f, 56.f, 74.f, 92.f})
        d = std::min(d, Capsule(p, {16, y - 6.f}, {38, y}, 5.f));
    return d;
}

float TurnLeft(Vec2 p) {
    const Vec2 head[] = {{18, 64}, {58, 100}, {58, 28}};
    return std::min(Polygon(p, head) - 3.f, RoundBox(p, {82, 64}, {30, 14}, 4.f));
}

float TurnRight(Vec2 p) {
    // Samples the left arrow at the mirrored x, so the pair stays symmetrical when TurnLeft
    // changes.
    return TurnLeft(Vec2(128.f - p.x, p.y));
}

float Hazard(Vec2 p) {
    const Vec2 outer[] = {{64, 110}, {114, 22}, {14, 22}};
    const Vec2 inner[] = {{64, 84}, {92, 36}, {36, 36}};
    return sdf::Subtract(Polygon(p, outer) - 4.f, Polygon(p, inner));
}

float Siren(Vec2 p) {
    // The max keeps only the part of the disc above y = 54, where the base's top edge lies.
    float dome = std::max(Circle(p, {64, 54}, 34.f), 54.f - p.y);
    float d = std::min(dome, RoundBox(p, {64, 44}, {44, 10}, 4.f));
    d = std::min(d, Capsule(p, {22, 98}, {34, 84}, 5.f));
    d = std::min(d, Capsule(p, {64, 110}, {64, 96}, 5.f));
    d = std::min(d, Capsule(p, {106, 98}, {94, 84}, 5.f));
    return d;
}

float Drive(Vec2 p) {
    const Vec2 head[] = {{64, 110}, {100, 66}, {28, 66}};
    return std::min(Polygon(p, head) - 3.f, RoundBox(p, {64, 44}, {14, 28}, 4.f));
}

float Reverse(Vec2 p) {
    // Flips y about the middle of the icon, so a change to Drive shows here too.
    return Drive(Vec2(p.x, 128.f - p.y));
}

float Pedal(Vec2 p) {
    float d = std::abs(RoundBox(p, {64, 64}, {38, 54}, 14.f)) - 5.f;
    for (float y : {36.f, 54.f, 72.f, 90.f}) d = std::min(d, Capsule(p, {42, y}, {86, y}, 4.f));
    return d;
}

struct Entry {
    const char* path;
    // A plain function pointer: the lambdas in ENTRIES convert to it only while they capture
    // nothing.
    std::shared_ptr<Sprite> (*make)();
};

const Entry ENTRIES[] = {
    {DrivingArt::DIAL, Dial},
    {DrivingArt::NEEDLE, Needle},
    {DrivingArt::WHEEL, Wheel},
    {DrivingArt::ICON_PAUSE, [] { return Icon("Pause", Pause); }},
    {DrivingArt::ICON_RESET, [] { return Icon("Reset", Reset); }},
    {DrivingArt::ICON_CAMERA, [] { return Icon("Camera", Camera); }},
    {DrivingArt::ICON_HORN, [] { return Icon("Horn", Horn); }},
    {DrivingArt::ICON_HEADLIGHT, [] { return Icon("Headlight", Headlight); }},
    {DrivingArt::ICON_LEFT, [] { return Icon("Left", TurnLeft); }},
    {DrivingArt::ICON_RIGHT, [] { return Icon("Right", TurnRight); }},
    {DrivingArt::ICON_HAZARD, [] { return Icon("Hazard", Hazard); }},
    {DrivingArt::ICON_SIREN, [] { return Icon("Siren", Siren); }},
    {DrivingArt::ICON_DRIVE, [] { return Icon("Drive", Drive); }},
    {DrivingArt::ICON_REVERSE, [] { return Icon("Reverse", Reverse); }},
    {DrivingArt::ICON_PEDAL, [] { return Icon("Pedal", Pedal); }},
};

}  // namespace

void DrivingArt::Register() {
    for (const Entry& e : ENTRIES) Resources::RegisterFactory<Sprite>(e.path, e.make);
}

}  // namespace vorn::art
