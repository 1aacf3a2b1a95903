/*
 * Draws the menus' sprites in code: stretchable shapes, icons, the logo, backdrops and the level
 * pictures. Most shapes are signed distances in pixels, negative inside, with y pointing up;
 * Raster::Fill colours them directly, while Raster::Paint takes a function that returns colour and
 * coverage itself. Larger pictures are built back to front, so the order of their Fill and Paint
 * calls decides what covers what. ENTRIES pairs resource paths with makers; Register passes them
 * to Resources, and Paths lists the same table. Random details come from a seeded Scatter, so
 * adding or removing a draw changes what follows it.
 */
#include "content/art/InterfaceArt.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "content/art/Palette.h"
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

using namespace palette;
const Color WHITE = Color::White();

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}
Color Mix(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, t);
}

// Deterministic scatter for decorations (the same picture every run).
struct Scatter {
    // The seed, overwritten by each draw. Two scatters with equal seeds give equal sequences.
    uint32_t state;
    float Next() {
        // Unsigned arithmetic wraps at 32 bits, which is well defined and part of the sequence.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result runs from 0 up to
        // but not including 1. Town relies on that for its array index.
        return float(state >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Mipmaps are off unless asked for; icons, the logo and the town pictures turn them on.
std::shared_ptr<Sprite> ToSprite(const Raster& r, const std::string& name, bool mips = false) {
    auto s = Sprite::Create(r.ToTexture(name, mips));
    s->name = name;
    return s;
}

// ---------------------------------------------------------------- shapes

std::shared_ptr<Sprite> Button() {
    Raster r(96, 96);
    Vec2 c(48.f, 48.f), half(46.f, 46.f);
    const float radius = 26.f;
    // Lit from above: a gentle gradient, then a bright rim along the upper edge.
    r.Paint([&](Vec2 p) {
        float d = RoundBox(p, c, half, radius);
        // Turns distance into an anti-aliased edge one pixel wide: -0.5 or less is opaque, 0 is
        // half covered, 0.5 or more is clear. The same formula is used wherever Paint draws a
        // shape.
        float cov = std::clamp(0.5f - d, 0.f, 1.f);
        float t = p.y / 96.f;
        // Greys near white, so a tint keeps its hue. The middle (y = 48) gets 0.87.
        float shade = 0.80f + 0.14f * t;
        // One factor picks the last few pixels inside the outline, the other the upper part, so
        // the sides fade out downwards and the lower edge stays plain.
        float rim = Raster::Smooth(-3.5f, -1.f, d) * Raster::Smooth(40.f, 80.f, p.y);
        // Near the top edge the sum would reach about 1.14, so it is capped at 1.
        shade = std::min(1.f, shade + rim * 0.2f);
        return Color(shade, shade, shade, cov);
    });
    return ToSprite(r, "Button");
}

std::shared_ptr<Sprite> ButtonOutline() {
    Raster r(96, 96);
    // The band is 3.5 pixels wide. Its centre line lies one pixel inside Button's edge on the same
    // 96 x 96 raster, so the two line up when stacked.
    r.Fill([](Vec2 p) { return std::abs(RoundBox(p, Vec2(48.f), Vec2(45.f), 25.f)) - 1.75f; },
           WHITE);
    return ToSprite(r, "ButtonOutline");
}

std::shared_ptr<Sprite> ButtonShadow() {
    Raster r(112, 112);
    // The centre sits 2 pixels below the middle, which drops the shadow downwards. The box leaves
    // 18 pixels free beneath it, room for the 14 pixels of softness.
    r.Fill([](Vec2 p) { return RoundBox(p, Vec2(56.f, 54.f), Vec2(36.f), 24.f); },
           Color(0.f, 0.f, 0.f, 0.5f), 14.f);
    return ToSprite(r, "ButtonShadow");
}

std::shared_ptr<Sprite> Panel() {
    Raster r(128, 128);
    Vec2 c(64.f), half(62.f);
    r.Paint([&](Vec2 p) {
        float d = RoundBox(p, c, half, 30.f);
        float cov = std::clamp(0.5f - d, 0.f, 1.f);
        // As on Button, a rim along the upper edge only, but weaker: the shade runs from 0.93 to
        // 1.
        float rim = Raster::Smooth(-2.5f, -0.5f, d) * Raster::Smooth(64.f, 110.f, p.y);
        float shade = 0.93f + 0.07f * rim;
        return Color(shade, shade, shade, cov);
    });
    return ToSprite(r, "Panel");
}

std::shared_ptr<Sprite> Pill() {
    Raster r(64, 64);
    // The same disc as CircleShape, but made without mipmaps.
    r.Fill([](Vec2 p) { return Circle(p, Vec2(32.f), 31.f); }, WHITE);
    return ToSprite(r, "Pill");
}

std::shared_ptr<Sprite> CircleShape() {
    Raster r(64, 64);
    r.Fill([](Vec2 p) { return Circle(p, Vec2(32.f), 31.f); }, WHITE);
    return ToSprite(r, "Circle", true);
}

// A 4 px light band with a 2 px dark edge outside it, along a rounded box or a circle.
Color RingAt(float d) {
    // Fully lit for d from -4.5 to -0.5, with a one-pixel fade on both sides.
    const float light = std::clamp(3.f - std::abs(d + 2.5f), 0.f, 1.f);
    // Fully dark for d from 0.5 to 2.5 and gone at 3.5, so callers must leave at least 3.5 pixels
    // outside their shape.
    const float edge = std::clamp(2.f - std::abs(d - 1.5f), 0.f, 1.f);
    const float a = std::max(light, edge);
    // Brightness is the light's share of the coverage: d = -2.5 gives opaque white, d = 1.5 opaque
    // black, and d = 0.25 a third grey at alpha 0.75. The test avoids dividing zero by zero away
    // from the ring.
    const float v = a > 0.f ? light / a : 0.f;
    return Color(v, v, v, a);
}

std::shared_ptr<Sprite> FocusRing() {
    Raster r(112, 112);
    // The box reaches 51 pixels from the centre; with the dark edge's 3.5 that is 54.5 of the 56
    // available.
    r.Paint([](Vec2 p) { return RingAt(RoundBox(p, Vec2(56.f), Vec2(51.f), 30.f)); });
    return ToSprite(r, "FocusRing");
}

std::shared_ptr<Sprite> FocusRingRound() {
    Raster r(128, 128);
    r.Paint([](Vec2 p) { return RingAt(glm::length(p - Vec2(64.f)) - 59.f); });
    return ToSprite(r, "FocusRingRound", true);
}

std::shared_ptr<Sprite> FadeRight() {
    // Four rows are enough, since the alpha changes only along x: opaque at the left, clear at the
    // right.
    Raster r(128, 4);
    r.Paint([](Vec2 p) { return Color(1.f, 1.f, 1.f, 1.f - Raster::Smooth(0.f, 128.f, p.x)); });
    return ToSprite(r, "FadeRight");
}

std::shared_ptr<Sprite> Glow() {
    Raster r(128, 128);
    r.Paint([](Vec2 p) {
        // Dividing by 63 and not 64 brings the alpha to zero a pixel before the raster's edge, so
        // no square outline shows.
        float d = glm::length(p - Vec2(64.f)) / 63.f;
        float a = std::clamp(1.f - d, 0.f, 1.f);
        // Falls off faster than a straight ramp: halfway out, a = 0.5 gives 0.25 x 0.8 = 0.2.
        return Color(1.f, 1.f, 1.f, a * a * (0.6f + 0.4f * a));
    });
    return ToSprite(r, "Glow", true);
}

std::shared_ptr<Sprite> Gradient() {
    // The same idea as FadeRight turned upright: clear at the bottom, opaque at the top.
    Raster r(4, 128);
    r.Paint([](Vec2 p) { return Color(1.f, 1.f, 1.f, Raster::Smooth(0.f, 128.f, p.y)); });
    return ToSprite(r, "Gradient");
}

// ---------------------------------------------------------------- icons

constexpr float ICON = 128.f;
constexpr float STROKE = 7.f;

using Shape = std::function<float(Vec2)>;

std::shared_ptr<Sprite> Icon(const std::string& name, const Shape& shape) {
    // The icon functions hold fixed positions for a 128-pixel square, so ICON can't be changed
    // alone.
    Raster r{int(ICON), int(ICON)};
    r.Fill(shape, WHITE);
    return ToSprite(r, name, true);
}

Vec2 Rotate(Vec2 v, float degrees) {
    // Positive degrees turn anticlockwise, the opposite sense to a clock hand: (1, 0) by 90
    // becomes (0, 1).
    float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

const Vec2 PLAY_TRIANGLE[] = {{46, 36}, {46, 92}, {94, 64}};
const Vec2 BUBBLE_TAIL[] = {{34, 44}, {30, 18}, {58, 42}};
const Vec2 VIDEO_TRIANGLE[] = {{54, 46}, {54, 82}, {84, 64}};
const Vec2 TROPHY_CUP[] = {{36, 102}, {92, 102}, {84, 66}, {44, 66}};
const Vec2 CAR_CABIN[] = {{34, 62}, {48, 86}, {82, 86}, {98, 62}};
const Vec2 CAR_REAR_WINDOW[] = {{50, 66}, {56, 78}, {64, 78}, {64, 66}};
const Vec2 CAR_FRONT_WINDOW[] = {{70, 66}, {70, 78}, {80, 78}, {88, 66}};
const Vec2 SPEAKER[] = {{22, 50}, {22, 78}, {40, 78}, {62, 98}, {62, 30}, {40, 50}};

float Play(Vec2 p) {
    // Subtracting 8 pushes the edge out by 8 pixels and rounds the corners, so the drawn triangle
    // is larger than its points.
    return Polygon(p, PLAY_TRIANGLE) - 8.f;
}

float SteeringWheel(Vec2 p) {
    Vec2 c(64, 64);
    float d = Ring(p, c, 42.f, STROKE);
    d = std::min(d, Circle(p, c, 13.f));
    d = std::min(d, Capsule(p, c, c + Vec2(-40, 6), 6.5f));
    d = std::min(d, Capsule(p, c, c + Vec2(40, 6), 6.5f));
    d = std::min(d, Capsule(p, c, c + Vec2(0, -40), 6.5f));
    return d;
}

float Garage(Vec2 p) {
    float d = Capsule(p, {18, 62}, {64, 100}, STROKE);
    d = std::min(d, Capsule(p, {64, 100}, {110, 62}, STROKE));
    // The absolute value makes a hollow door frame 10 pixels wide; the slats below are then joined
    // into it.
    d = std::min(d, std::abs(RoundBox(p, {64, 46}, {32, 26}, 6.f)) - 5.f);
    for (float y : {34.f, 46.f, 58.f}) d = std::min(d, Capsule(p, {46, y}, {82, y}, 3.5f));
    return d;
}

float Power(Vec2 p) {
    Vec2 c(64, 60);
    float a = sdf::AngleOf(p, c);
    float ring = Ring(p, c, 38.f, STROKE);
    // Open at the top, with round ends where the ring stops.
    if (a > 58.f && a < 122.f) {
        Vec2 e1 = c + Rotate(Vec2(38, 0), 58.f), e2 = c + Rotate(Vec2(38, 0), 122.f);
        // Inside the gap the nearest part of the ring is one of its two ends, so discs with the
        // stroke's radius cap them.
        ring = std::min(glm::length(p - e1), glm::length(p - e2)) - STROKE;
    }
    // The bar rises through the gap. The ring's ends lie about 20 pixels to either side, which
    // leaves some 6 pixels clear after both strokes.
    return std::min(ring, Capsule(p, {64, 64}, {64, 108}, STROKE));
}

float Star(Vec2 p) {
    // Built on the first call and kept, because this function runs once for each sample of the
    // picture.
    static const std::array<Vec2, 10> points = [] {
        std::array<Vec2, 10> v;
        for (int i = 0; i < 10; ++i)
            v[size_t(i)] =
                Vec2(64, 62) + Rotate(Vec2(0, i % 2 == 0 ? 50.f : 22.f), float(i) * 36.f);
        return v;
    }();
    // Points alternate between radius 50 and 22 every 36 degrees, starting straight up, which
    // gives five tips.
    return Polygon(p, points) - 3.f;
}

float Tiles(Vec2 p) {
    // A huge start distance means nothing is covered until the first tile is joined.
    float d = 1e9f;
    for (float x : {44.f, 84.f})
        for (float y : {44.f, 84.f}) d = std::min(d, RoundBox(p, {x, y}, {16, 16}, 7.f));
    return d;
}

float Bubble(Vec2 p) {
    float d = RoundBox(p, {64, 70}, {46, 32}, 20.f);
    d = std::min(d, Polygon(p, BUBBLE_TAIL) - 2.f);
    // The dots are cut after the tail is joined, so they pass through the finished bubble.
    for (float x : {44.f, 64.f, 84.f}) d = sdf::Subtract(d, Circle(p, {x, 70}, 6.5f));
    return d;
}

float Video(Vec2 p) {
    float d = RoundBox(p, {64, 64}, {50, 36}, 16.f);
    return sdf::Subtract(d, Polygon(p, VIDEO_TRIANGLE) - 3.f);
}

float Lock(Vec2 p) {
    Vec2 c(64, 74);
    // Half a ring above y = 74, two straight legs below. The legs stand at 64 - 22 and 64 + 22
    // with the ring's stroke, so the halves meet without a step, and they end inside the body.
    float shackle = p.y >= c.y ? Ring(p, c, 22.f, STROKE)
                               : std::min(Capsule(p, {42, 74}, {42, 60}, STROKE),
                                          Capsule(p, {86, 74}, {86, 60}, STROKE));
    float body = RoundBox(p, {64, 44}, {36, 28}, 9.f);
    float hole = std::min(Circle(p, {64, 50}, 7.f), Capsule(p, {64, 50}, {64, 34}, 3.5f));
    // The keyhole is taken from the body before the shackle is joined, so it can't cut into the
    // shackle.
    return std::min(shackle, sdf::Subtract(body, hole));
}

float Back(Vec2 p) {
    return std::min(Capsule(p, {76, 100}, {40, 64}, 9.f), Capsule(p, {40, 64}, {76, 28}, 9.f));
}

float Close(Vec2 p) {
    return std::min(Capsule(p, {36, 36}, {92, 92}, 8.f), Capsule(p, {36, 92}, {92, 36}, 8.f));
}

float Check(Vec2 p) {
    return std::min(Capsule(p, {28, 66}, {52, 40}, 9.f), Capsule(p, {52, 40}, {100, 90}, 9.f));
}

float Gear(Vec2 p) {
    Vec2 c(64, 64);
    float d = Circle(p, c, 34.f);
    for (int i = 0; i < 8; ++i) {
        // Turning the sample point back by the tooth's angle lets one box at the right of the
        // centre serve all eight teeth, 45 degrees apart.
        Vec2 q = Rotate(p - c, -45.f * float(i));
        // Spans 30 to 50 pixels from the centre and so overlaps the 34-pixel disc, leaving no
        // seam.
        d = std::min(d, RoundBox(q, {40, 0}, {10, 9}, 3.f));
    }
    return sdf::Subtract(d, Circle(p, c, 14.f));
}

float Coin(Vec2 p) {
    Vec2 c(64, 64);
    // The groove and the letter below are cut through to transparent, so whatever lies behind the
    // coin shows in them.
    float d = sdf::Subtract(Circle(p, c, 48.f), Ring(p, c, 37.f, 3.f));
    // A raised "V" in the middle.
    d = sdf::Subtract(
        d, std::min(Capsule(p, {50, 80}, {64, 46}, 5.f), Capsule(p, {64, 46}, {78, 80}, 5.f)));
    return d;
}

float Fuel(Vec2 p) {
    float body = RoundBox(p, {54, 58}, {26, 40}, 8.f);
    // The window is cut before the hose and base are joined, so only the pump body gets the hole.
    body = sdf::Subtract(body, RoundBox(p, {54, 78}, {15, 10}, 3.f));
    float hose = Capsule(p, {80, 82}, {98, 72}, 5.f);
    hose = std::min(hose, Capsule(p, {98, 72}, {98, 38}, 5.f));
    hose = std::min(hose, Capsule(p, {98, 38}, {88, 30}, 5.f));
    float base = RoundBox(p, {54, 16}, {34, 5}, 3.f);
    return std::min(std::min(body, hose), base);
}

float Trophy(Vec2 p) {
    float cup = Polygon(p, TROPHY_CUP) - 4.f;
    // A disc as wide as the cup's foot (x from 44 to 84) gives it a round bottom that reaches down
    // over the stem.
    cup = std::min(cup, Circle(p, {64, 66}, 20.f));
    float handles = std::min(Ring(p, {34, 86}, 12.f, 4.f), Ring(p, {94, 86}, 12.f, 4.f));
    handles = sdf::Intersect(handles, std::min(-(p.x - 36.f), p.x - 92.f));
    float stem = RoundBox(p, {64, 38}, {6, 12}, 2.f);
    float base = RoundBox(p, {64, 22}, {24, 6}, 4.f);
    return std::min(std::min(cup, handles), std::min(stem, base));
}

float CarSide(Vec2 p) {
    float body = RoundBox(p, {64, 52}, {52, 14}, 10.f);
    float cabin = Polygon(p, CAR_CABIN) - 5.f;
    float car = std::min(body, cabin);
    car = sdf::Subtract(car, Polygon(p, CAR_REAR_WINDOW) - 1.5f);
    car = sdf::Subtract(car, Polygon(p, CAR_FRONT_WINDOW) - 1.5f);
    for (float x : {36.f, 92.f}) {
        // Cuts the arch first and then puts the smaller wheel back, leaving a clear ring 5 pixels
        // wide between them. In the other order the cut would remove the wheel.
        car = sdf::Subtract(car, Circle(p, {x, 38}, 16.f));
        car = std::min(car, Circle(p, {x, 38}, 11.f));
    }
    return car;
}

float Flag(Vec2 p) {
    float pole = Capsule(p, {34, 18}, {34, 110}, 5.f);
    // A waving cloth: top and bottom edges follow a gentle sine.
    float wave = 5.f * std::sin((p.x - 40.f) * 0.09f);
    // Both edges move by the same wave, so the cloth stays 42 pixels high. The 64 pixels of its
    // length hold a little under one full wave.
    float cloth = sdf::Intersect(std::max(40.f - p.x, p.x - 104.f),
                                 std::max(p.y - (106.f + wave), (64.f + wave) - p.y));
    return std::min(pole, cloth - 1.f);
}

float Speaker(Vec2 p) {
    return Polygon(p, SPEAKER) - 3.f;
}

float Sound(Vec2 p) {
    float d = Speaker(p);
    Vec2 c(60, 64);
    for (float r : {20.f, 36.f}) {
        float arc = Ring(p, c, r, 5.f);
        float a = sdf::AngleOf(p, c);
        // Keeps a 90-degree wedge facing right. Two tests are needed because the angle jumps from
        // 360 back to 0 in the middle of it; outside, the huge distance drops the arc from the
        // union.
        if (!(a < 45.f || a > 315.f)) arc = 1e9f;
        d = std::min(d, arc);
    }
    return d;
}

float SoundOff(Vec2 p) {
    // Shares Speaker with Sound, so the icon body stays in place when a button switches between
    // the two.
    return std::min(Speaker(p), std::min(Capsule(p, {76, 48}, {104, 80}, 6.f),
                                         Capsule(p, {76, 80}, {104, 48}, 6.f)));
}

// ---------------------------------------------------------------- logo

// The wordmark "VORN" in rounded geometric strokes, leaning forward.
float Wordmark(Vec2 p) {
    const float base = 120.f, top = 272.f, mid = (base + top) * 0.5f, lean = 0.22f;
    const float r = 17.f;  // half the stroke
    // Shifts the sample left by 0.22 per pixel of height, which moves the drawn letters right: the
    // top edge, 152 above the base, leans by about 33 pixels.
    Vec2 q(p.x - (p.y - base) * lean, p.y);
    // Letters start 158 pixels apart, at x = 76, 234, 392 and 550. The last ends at 674, or about
    // 707 at its leaning top, which must stay inside the boxes Logo passes.
    const float w = 124.f, gap = 34.f;
    float x = 76.f;
    float d = 1e9f;
    // V
    d = std::min(d, Capsule(q, {x + r, top - r}, {x + w * 0.5f, base + r}, r));
    d = std::min(d, Capsule(q, {x + w * 0.5f, base + r}, {x + w - r, top - r}, r));
    x += w + gap;
    // O: a rounded square ring
    d = std::min(d, std::abs(RoundBox(q, {x + w * 0.5f, mid},
                                      {w * 0.5f - r, (top - base) * 0.5f - r}, 44.f)) -
                        r);
    x += w + gap;
    // R: stem, a bowl on its upper half, and a leg from the bowl's foot
    d = std::min(d, Capsule(q, {x + r, base + r}, {x + r, top - r}, r));
    {
        const float bowlTop = top - r, bowlFoot = mid - 6.f, bowlRight = x + w - r - 4.f;
        Vec2 c((x + r + bowlRight) * 0.5f, (bowlTop + bowlFoot) * 0.5f);
        Vec2 half((bowlRight - x - r) * 0.5f, (bowlTop - bowlFoot) * 0.5f);
        // The bowl's left side lies on the stem's centre line. The corner radius is the smaller
        // half extent, here 32.5 of 43 by 32.5, so its right end is a full half circle.
        d = std::min(d, std::abs(RoundBox(q, c, half, std::min(half.x, half.y))) - r);
        d = std::min(d, Capsule(q, {x + w * 0.42f, bowlFoot}, {x + w - r, base + r}, r));
    }
    x += w + gap;
    // N
    d = std::min(d, Capsule(q, {x + r, base + r}, {x + r, top - r}, r));
    d = std::min(d, Capsule(q, {x + r, top - r}, {x + w - r, base + r}, r));
    d = std::min(d, Capsule(q, {x + w - r, base + r}, {x + w - r, top - r}, r));
    return d;
}

std::shared_ptr<Sprite> Logo() {
    // Empty pixels carry the accent colour at zero alpha, so filtering at soft edges blends
    // towards the accent and not towards black.
    Raster r(768, 384, Color(kAccent.r, kAccent.g, kAccent.b, 0.f));
    // Warm glow behind the letters.
    r.Paint([](Vec2 p) {
        Vec2 d = (p - Vec2(384.f, 200.f)) / Vec2(360.f, 170.f);
        // The ellipse ends before the raster's edges on all sides, so the glow fades to nothing
        // within the picture.
        float a = std::clamp(1.f - glm::length(d), 0.f, 1.f);
        return WithAlpha(kAccent, 0.22f * a * a);
    });
    // The road: a ribbon that sweeps under the word and thins out towards the horizon.
    auto road = [](Vec2 p) {
        float t = std::clamp((p.x - 60.f) / 640.f, 0.f, 1.f);
        // The centre starts at y = 86, dips to 69 halfway and ends at 104, while the half width
        // shrinks from 15.5 to 1.5. The result fits the 40 to 130 band of the box used below.
        float centre = 86.f - 26.f * std::sin(t * 3.14159f) + t * 18.f;
        float half = 14.f * (1.f - t) + 1.5f;
        float d = std::abs(p.y - centre) - half;
        // Intersects the ribbon with x from 60 to 700; without it, the clamped t would carry both
        // ends on to the edges.
        return std::max(d, std::max(60.f - p.x, p.x - 700.f));
    };
    r.Paint(
        [&](Vec2 p) {
            float d = road(p);
            float cov = std::clamp(0.5f - d, 0.f, 1.f);
            float t = std::clamp((p.x - 60.f) / 640.f, 0.f, 1.f);
            Color c = Mix(kEmber, kAccent, t);
            // Fades in from the left end and out at the right.
            c.a = cov * Raster::Smooth(60.f, 110.f, p.x) * (1.f - 0.6f * t);
            return c;
        },
        Box{40, 40, 720, 130});
    // Speed lines trailing the V, ending just short of its left stroke.
    for (int i = 0; i < 3; ++i) {
        float y = 172.f + float(i) * 34.f;
        // Steps right from the first letter's left side until the row enters a stroke, so the
        // lines follow if the letter shapes change. The limit of 400 ends the search on a row that
        // meets none.
        float edge = 76.f;
        while (edge < 400.f && Wordmark(Vec2(edge, y)) > 0.f) edge += 1.f;
        // Lengths are 64, 52 and 40 from the lowest line up, and the alpha drops as well. With its
        // round cap, a line stops 13 pixels short of the letter.
        float len = 64.f - float(i) * 12.f;
        Vec2 a(edge - 18.f - len, y), b(edge - 18.f, y);
        r.Fill([&](Vec2 p) { return Capsule(p, a, b, 5.f); },
               WithAlpha(kAccent, 0.85f - 0.22f * float(i)), 0.f,
               Box{a.x - 8, y - 8, b.x + 8, y + 8});
    }
    // Letters: paper white, a touch cooler at the foot, with a soft shadow underneath.
    r.Fill(Wordmark, Color(0.f, 0.f, 0.f, 0.35f), 10.f, Box{60, 90, 720, 300});
    r.Paint(
        [](Vec2 p) {
            float d = Wordmark(p);
            float cov = std::clamp(0.5f - d, 0.f, 1.f);
            Color c = Mix(Mix(kMuted, kPaper, 0.55f), kPaper, Raster::Smooth(120.f, 240.f, p.y));
            c.a = cov;
            return c;
        },
        Box{60, 100, 720, 290});
    return ToSprite(r, "Logo", true);
}

// ---------------------------------------------------------------- backgrounds

struct Scene {
    float focusX;   // vanishing point of the road, fraction of the width
    float horizon;  // fraction of the height
    bool skyline;
    bool night;
    // Fixes the skyline, its lit windows and the floating lights. ENTRIES fills this struct by
    // position, so the order of the fields matters.
    uint32_t seed;
};

// A road running into a dusk (or night) horizon, in the palette's inks with a warm sun.
std::shared_ptr<Sprite> Backdrop(int w, int h, const Scene& s, const std::string& name) {
    Raster r(w, h, Color(0, 0, 0, 1));
    const float W = float(w), H = float(h);
    // The horizon fraction must lie strictly between 0 and 1, because the sky and the ground
    // divide by their own heights.
    const float hy = s.horizon * H;
    const Vec2 vp(s.focusX * W, hy);
    const Color skyTop = s.night ? kNight : Color(0.07f, 0.09f, 0.15f, 1.f);
    const Color skyLow = s.night ? Color(0.09f, 0.10f, 0.17f, 1.f) : kDusk;
    const Color groundNear = Color(0.035f, 0.045f, 0.07f, 1.f);
    const Color groundFar = Color(0.10f, 0.11f, 0.16f, 1.f);

    r.Paint([&](Vec2 p) {
        // A power below 1 makes the colour change fastest just above the horizon; the ground's 1.6
        // holds the near colour longer. Branching on hy keeps both bases from going negative.
        if (p.y >= hy) return Mix(skyLow, skyTop, std::pow((p.y - hy) / (H - hy), 0.7f));
        return Mix(groundNear, groundFar, std::pow(p.y / hy, 1.6f));
    });
    // The sun low over the road, and its glow.
    const Vec2 sun(vp.x, hy + H * 0.07f);
    r.Paint([&](Vec2 p) {
        Vec2 d = (p - sun) / Vec2(W * 0.55f, H * 0.42f);
        float a = std::clamp(1.f - glm::length(d), 0.f, 1.f);
        // A night scene gets a faint blue glow and no disc.
        return WithAlpha(s.night ? kSkyBlue : kAccent, (s.night ? 0.10f : 0.30f) * a * a);
    });
    if (!s.night) {
        r.Paint(
            [&](Vec2 p) {
                float d = Circle(p, sun, H * 0.095f);
                // The sun's radius is larger than its height above the horizon, so the part below
                // is masked off. At H = 540 it is 51.3 against 37.8, which hides the lowest 13.5
                // pixels.
                float cov = std::clamp(0.5f - d, 0.f, 1.f) * (p.y > hy ? 1.f : 0.f);
                Color c = Mix(kEmber, Mix(kAccent, kPaper, 0.35f),
                              Raster::Smooth(sun.y - H * 0.06f, sun.y + H * 0.09f, p.y));
                // Thin dark bands across the lower half of the disc.
                float band =
                    std::fmod(std::max(sun.y - p.y, 0.f), H * 0.022f) < H * 0.007f && p.y < sun.y
                        ? 0.f
                        : 1.f;
                c.a = cov * band;
                return c;
            },
            Box::Around(sun, H * 0.11f));
    }
    Scatter rnd{s.seed};
    if (s.skyline) {
        // Blocks along the horizon, nearer ones darker, with a few lit windows.
        for (int layer = 0; layer < 2; ++layer) {
            Color block =
                layer == 0 ? Color(0.12f, 0.13f, 0.20f, 1.f) : Color(0.075f, 0.085f, 0.13f, 1.f);
            // Starts up to 20 pixels off the left edge so the rows don't begin with a building
            // flush against it.
            float x = -rnd.Range(0.f, 20.f);
            while (x < W) {
                float bw = rnd.Range(W * 0.025f, W * 0.07f);
                // The far layer may be taller (0.14 against 0.09 of the height), so it shows above
                // the near one, which is drawn over it.
                float bh = rnd.Range(H * 0.03f, H * (layer == 0 ? 0.14f : 0.09f));
                // The road's opening stays clear.
                if (std::abs(x + bw * 0.5f - vp.x) > W * 0.06f) {
                    Box b{x, hy - 1.f, x + bw, hy + bh};
                    r.Fill(
                        [&](Vec2 p) {
                            return RoundBox(p, {x + bw * 0.5f, hy + bh * 0.5f},
                                            {bw * 0.5f, bh * 0.5f}, 1.f);
                        },
                        block, 0.f, b);
                    // Starts above the horizon and stops below the roof to leave a margin. A
                    // number is drawn for each window position, lit or not.
                    for (float wy = hy + 6.f; wy < hy + bh - 6.f; wy += 7.f)
                        for (float wx = x + 4.f; wx < x + bw - 4.f; wx += 6.f)
                            if (rnd.Next() < (s.night ? 0.22f : 0.07f))
                                r.Fill(
                                    [&](Vec2 p) {
                                        return RoundBox(p, {wx, wy}, {1.2f, 1.6f}, 0.5f);
                                    },
                                    WithAlpha(kAccent, layer == 0 ? 0.35f : 0.7f), 0.f,
                                    Box::Around({wx, wy}, 3.f));
                }
                // The step is at least one pixel plus the block's width, so the loop reaches the
                // right edge.
                x += bw + rnd.Range(1.f, W * 0.015f);
            }
        }
    }
    // The road: converges on the vanishing point, with glowing edges and centre dashes.
    const float nearHalf = W * 0.42f;
    // Half the road's width: 0.42 of the picture's width at the bottom, shrinking in a straight
    // line to 1 pixel at the horizon, so the road doesn't vanish.
    auto halfAt = [&](float y) { return (1.f - y / hy) * nearHalf + 1.f; };
    r.Paint(
        [&](Vec2 p) {
            if (p.y >= hy) return Color::Clear();
            float half = halfAt(p.y);
            float dx = std::abs(p.x - vp.x - (vp.x - W * 0.5f) * (1.f - p.y / hy) * 0.0f);
            float inside = std::clamp(half - dx + 0.5f, 0.f, 1.f);
            Color c =
                Mix(Color(0.055f, 0.065f, 0.10f, 1.f), Color(0.13f, 0.14f, 0.20f, 1.f), p.y / hy);
            c.a = inside;
            // Edge lines, a few pixels wide near the viewer, thinning with distance.
            float lineW = 1.f + 3.f * (1.f - p.y / hy);
            float edge = std::clamp(lineW - std::abs(dx - half * 0.93f), 0.f, 1.f);
            // Both colours carry the same alpha, so mixing in a line changes the road's colour but
            // not its coverage.
            c = Mix(c, WithAlpha(kMuted, inside), edge * 0.55f);
            // Centre dashes, spaced evenly along the road's depth.
            float depth = 1.f / std::max(1.f - p.y / hy, 0.02f);
            bool dash = std::fmod(depth * 2.2f, 1.f) < 0.5f;
            float cw = 0.6f + 2.5f * (1.f - p.y / hy);
            float centre = std::clamp(cw - dx, 0.f, 1.f) * (dash ? 1.f : 0.f);
            c = Mix(c, WithAlpha(kAccent, inside), centre * 0.8f);
            return c;
        },
        Box{0, 0, W, hy});
    // Soft lights floating in the air.
    for (int i = 0; i < 28; ++i) {
        Vec2 c(rnd.Range(0.f, W), rnd.Range(hy * 0.9f, H));
        float rad = rnd.Range(H * 0.006f, H * 0.03f);
        Color col = rnd.Next() < 0.6f ? kAccent : kSkyBlue;
        // The softness adds 0.6 of the radius, so the box at 1.8 radii holds the whole light.
        r.Fill([&](Vec2 p) { return Circle(p, c, rad); }, WithAlpha(col, rnd.Range(0.05f, 0.16f)),
               rad * 0.6f, Box::Around(c, rad * 1.8f));
    }
    // Vignette.
    r.Paint([&](Vec2 p) {
        Vec2 d = (p - Vec2(W * 0.5f, H * 0.5f)) / Vec2(W * 0.62f, H * 0.62f);
        // Painted last so it darkens everything beneath: black at about 0.5 in the corners and
        // 0.13 at the middle of an edge.
        float a = Raster::Smooth(0.6f, 1.25f, glm::length(d));
        return Color(0.f, 0.f, 0.f, 0.55f * a);
    });
    return ToSprite(r, name);
}

// A small day or night town scene for the level buttons.
std::shared_ptr<Sprite> Town(bool night, const std::string& name) {
    const int w = 320, h = 180;
    Raster r(w, h, Color(0, 0, 0, 1));
    const float hy = 70.f;
    Color skyTop = night ? kNight : Color(0.38f, 0.60f, 0.88f, 1.f);
    Color skyLow = night ? Color(0.12f, 0.14f, 0.24f, 1.f) : Color(0.80f, 0.87f, 0.94f, 1.f);
    r.Paint([&](Vec2 p) {
        if (p.y >= hy) return Mix(skyLow, skyTop, (p.y - hy) / (h - hy));
        return Mix(night ? Color(0.06f, 0.07f, 0.10f, 1.f) : Color(0.36f, 0.44f, 0.34f, 1.f),
                   night ? Color(0.10f, 0.11f, 0.16f, 1.f) : Color(0.55f, 0.62f, 0.50f, 1.f),
                   p.y / hy);
    });
    // The same disc serves as a sun at the left by day and a moon at the right by night.
    const Vec2 sun(night ? 250.f : 70.f, night ? 148.f : 140.f);
    r.Fill([&](Vec2 p) { return Circle(p, sun, 14.f); },
           night ? Color(0.92f, 0.93f, 0.86f, 1.f) : Color(1.f, 0.93f, 0.70f, 1.f));
    r.Fill([&](Vec2 p) { return Circle(p, sun, 30.f); }, WithAlpha(night ? kPaper : kAccent, 0.18f),
           14.f, Box::Around(sun, 50.f));
    Scatter rnd{night ? 77u : 31u};
    const std::array<Color, 4> day = {
        Color(0.93f, 0.84f, 0.70f, 1.f), Color(0.80f, 0.55f, 0.45f, 1.f),
        Color(0.70f, 0.76f, 0.82f, 1.f), Color(0.95f, 0.92f, 0.86f, 1.f)};
    float x = 4.f;
    while (x < float(w)) {
        float bw = rnd.Range(22.f, 46.f), bh = rnd.Range(26.f, 76.f);
        // Next stays below 1, so the index runs from 0 to 3. It is drawn only by day, so the two
        // scenes use their numbers differently.
        Color c = night ? Color(0.13f, 0.15f, 0.22f, 1.f) : day[size_t(rnd.Next() * 3.99f)];
        // Sinks the block 2 pixels below the horizon so that no gap shows along its foot.
        Vec2 c0(x + bw * 0.5f, hy + bh * 0.5f - 2.f);
        r.Fill(
            [&](Vec2 p) {
                return RoundBox(p, c0, {bw * 0.5f, bh * 0.5f}, 2.f);
            },
            c, 0.f, Box{x - 2, hy - 4, x + bw + 2, hy + bh + 2});
        // Shaded right side for a little depth.
        r.Fill(
            [&](Vec2 p) {
                // Centred 0.35 of the width to the right with a half width of 0.15, it covers the
                // rightmost 30 percent of the block.
                return RoundBox(p, c0 + Vec2(bw * 0.35f, 0), {bw * 0.15f, bh * 0.5f}, 1.f);
            },
            Color(0.f, 0.f, 0.f, night ? 0.2f : 0.12f), 0.f,
            Box{x, hy - 4, x + bw + 2, hy + bh + 2});
        for (float wy = hy + 8.f; wy < hy + bh - 8.f; wy += 10.f)
            for (float wx = x + 6.f; wx < x + bw - 6.f; wx += 8.f) {
                bool lit = night ? rnd.Next() < 0.45f : false;
                Color wc = lit ? WithAlpha(kAccent, 0.9f)
                               : (night ? Color(0.08f, 0.09f, 0.14f, 1.f)
                                        : Color(0.45f, 0.58f, 0.72f, 0.8f));
                r.Fill(
                    [&](Vec2 p) {
                        return RoundBox(p, {wx, wy}, {2.2f, 3.f}, 0.8f);
                    },
                    wc, 0.f, Box::Around({wx, wy}, 5.f));
            }
        x += bw + rnd.Range(2.f, 8.f);
    }
    // Street in front.
    r.Fill(
        [&](Vec2 p) {
            // Reaches from -10 to 330, past both sides of the 320-pixel picture, so no end of the
            // street shows.
            return RoundBox(p, {160.f, 36.f}, {170.f, 20.f}, 0.f);
        },
        night ? Color(0.07f, 0.08f, 0.11f, 1.f) : Color(0.30f, 0.32f, 0.36f, 1.f));
    for (float dx = 10.f; dx < 320.f; dx += 40.f)
        r.Fill(
            [&](Vec2 p) {
                // Dashes 20 pixels long repeat every 40, starting at x = 10.
                return RoundBox(p, {dx + 10.f, 36.f}, {10.f, 1.6f}, 1.f);
            },
            night ? WithAlpha(kAccent, 0.6f) : Color(0.95f, 0.92f, 0.80f, 1.f));
    if (night)
        for (float lx = 30.f; lx < 320.f; lx += 80.f)
            r.Fill(
                [&](Vec2 p) {
                    return Circle(p, {lx, 60.f}, 10.f);
                },
                WithAlpha(kAccent, 0.35f), 8.f, Box::Around({lx, 60.f}, 24.f));
    return ToSprite(r, name, true);
}

struct Entry {
    // Also the string Paths hands out, so it must outlive the table; the literals in ENTRIES do.
    const char* path;
    std::shared_ptr<Sprite> (*make)();
};

const Entry ENTRIES[] = {
    {InterfaceArt::LOGO, Logo},
    {InterfaceArt::MENU_BACKGROUND,
     [] {
         // The vanishing point sits right of the middle, with a skyline and a dusk sun.
         return Backdrop(960, 540, {0.66f, 0.40f, true, false, 11u}, "MenuBackground");
     }},
    {InterfaceArt::LOADING_BACKGROUND,
     [] {
         // Centred road at night, without a skyline, so the seed only places the floating lights.
         return Backdrop(960, 540, {0.5f, 0.36f, false, true, 23u}, "LoadingBackground");
     }},
    {InterfaceArt::LEVEL_DAY, [] { return Town(false, "TownDay"); }},
    {InterfaceArt::LEVEL_NIGHT, [] { return Town(true, "TownNight"); }},
    {InterfaceArt::BUTTON, Button},
    {InterfaceArt::BUTTON_OUTLINE, ButtonOutline},
    {InterfaceArt::BUTTON_SHADOW, ButtonShadow},
    {InterfaceArt::PANEL, Panel},
    {InterfaceArt::PILL, Pill},
    {InterfaceArt::CIRCLE, CircleShape},
    {InterfaceArt::FOCUS_RING, FocusRing},
    {InterfaceArt::FADE_RIGHT, FadeRight},
    {InterfaceArt::FOCUS_RING_ROUND, FocusRingRound},
    {InterfaceArt::GLOW, Glow},
    {InterfaceArt::GRADIENT, Gradient},
    {InterfaceArt::ICON_PLAY, [] { return Icon("Play", Play); }},
    {InterfaceArt::ICON_FREE_RIDE, [] { return Icon("FreeRide", SteeringWheel); }},
    {InterfaceArt::ICON_GARAGE, [] { return Icon("Garage", Garage); }},
    {InterfaceArt::ICON_EXIT, [] { return Icon("Exit", Power); }},
    {InterfaceArt::ICON_RATE, [] { return Icon("Rate", Star); }},
    {InterfaceArt::ICON_MORE, [] { return Icon("More", Tiles); }},
    {InterfaceArt::ICON_SOCIAL_A, [] { return Icon("SocialA", Bubble); }},
    {InterfaceArt::ICON_SOCIAL_B, [] { return Icon("SocialB", Video); }},
    {InterfaceArt::ICON_LOCK, [] { return Icon("Lock", Lock); }},
    {InterfaceArt::ICON_BACK, [] { return Icon("Back", Back); }},
    {InterfaceArt::ICON_CLOSE, [] { return Icon("Close", Close); }},
    {InterfaceArt::ICON_CHECK, [] { return Icon("Check", Check); }},
    {InterfaceArt::ICON_SETTINGS, [] { return Icon("Settings", Gear); }},
    {InterfaceArt::ICON_COIN, [] { return Icon("Coin", Coin); }},
    {InterfaceArt::ICON_FUEL, [] { return Icon("Fuel", Fuel); }},
    {InterfaceArt::ICON_TROPHY, [] { return Icon("Trophy", Trophy); }},
    {InterfaceArt::ICON_CAR, [] { return Icon("Car", CarSide); }},
    {InterfaceArt::ICON_FLAG, [] { return Icon("Flag", Flag); }},
    {InterfaceArt::ICON_SOUND, [] { return Icon("Sound", Sound); }},
    {InterfaceArt::ICON_SOUND_OFF, [] { return Icon("SoundOff", SoundOff); }},
};

}  // namespace

void InterfaceArt::Register() {
    // Passes the maker without calling it here, so registering the table draws nothing by itself.
    for (const Entry& e : ENTRIES) Resources::RegisterFactory<Sprite>(e.path, e.make);
}

const char* const* InterfaceArt::Paths(int& count) {
    // Filled on the first call and kept for the rest of the program, so the returned pointer stays
    // valid and the caller must not free it. The order is that of ENTRIES.
    static std::vector<const char*> paths = [] {
        std::vector<const char*> v;
        for (const Entry& e : ENTRIES) v.push_back(e.path);
        return v;
    }();
    count = int(paths.size());
    return paths.data();
}

}  // namespace vorn::art
