// The interface's icons, each a signed-distance shape filled white on a 128 x 128 canvas.
#include <array>
#include <cmath>

#include "content/art/InterfaceArtDraw.h"

namespace vorn::art::interface_draw {

namespace {

constexpr float ICON = 128.f;
constexpr float STROKE = 7.f;

Vec2 Rotate(Vec2 v, float degrees) {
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

float Speaker(Vec2 p) {
    return Polygon(p, SPEAKER) - 3.f;
}

}  // namespace

std::shared_ptr<Sprite> Icon(const std::string& name, const Shape& shape) {
    Raster r{int(ICON), int(ICON)};
    r.Fill(shape, WHITE);
    return ToSprite(r, name, true);
}

float Play(Vec2 p) {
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
        ring = std::min(glm::length(p - e1), glm::length(p - e2)) - STROKE;
    }
    return std::min(ring, Capsule(p, {64, 64}, {64, 108}, STROKE));
}

float Star(Vec2 p) {
    static const std::array<Vec2, 10> points = [] {
        std::array<Vec2, 10> v;
        for (int i = 0; i < 10; ++i)
            v[size_t(i)] =
                Vec2(64, 62) + Rotate(Vec2(0, i % 2 == 0 ? 50.f : 22.f), float(i) * 36.f);
        return v;
    }();
    return Polygon(p, points) - 3.f;
}

float Tiles(Vec2 p) {
    float d = 1e9f;
    for (float x : {44.f, 84.f})
        for (float y : {44.f, 84.f}) d = std::min(d, RoundBox(p, {x, y}, {16, 16}, 7.f));
    return d;
}

float Bubble(Vec2 p) {
    float d = RoundBox(p, {64, 70}, {46, 32}, 20.f);
    d = std::min(d, Polygon(p, BUBBLE_TAIL) - 2.f);
    for (float x : {44.f, 64.f, 84.f}) d = sdf::Subtract(d, Circle(p, {x, 70}, 6.5f));
    return d;
}

float Video(Vec2 p) {
    float d = RoundBox(p, {64, 64}, {50, 36}, 16.f);
    return sdf::Subtract(d, Polygon(p, VIDEO_TRIANGLE) - 3.f);
}

float Lock(Vec2 p) {
    Vec2 c(64, 74);
    float shackle = p.y >= c.y ? Ring(p, c, 22.f, STROKE)
                               : std::min(Capsule(p, {42, 74}, {42, 60}, STROKE),
                                          Capsule(p, {86, 74}, {86, 60}, STROKE));
    float body = RoundBox(p, {64, 44}, {36, 28}, 9.f);
    float hole = std::min(Circle(p, {64, 50}, 7.f), Capsule(p, {64, 50}, {64, 34}, 3.5f));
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
        Vec2 q = Rotate(p - c, -45.f * float(i));
        d = std::min(d, RoundBox(q, {40, 0}, {10, 9}, 3.f));
    }
    return sdf::Subtract(d, Circle(p, c, 14.f));
}

float Coin(Vec2 p) {
    Vec2 c(64, 64);
    float d = sdf::Subtract(Circle(p, c, 48.f), Ring(p, c, 37.f, 3.f));
    // A raised "V" in the middle.
    d = sdf::Subtract(
        d, std::min(Capsule(p, {50, 80}, {64, 46}, 5.f), Capsule(p, {64, 46}, {78, 80}, 5.f)));
    return d;
}

float Fuel(Vec2 p) {
    float body = RoundBox(p, {54, 58}, {26, 40}, 8.f);
    body = sdf::Subtract(body, RoundBox(p, {54, 78}, {15, 10}, 3.f));
    float hose = Capsule(p, {80, 82}, {98, 72}, 5.f);
    hose = std::min(hose, Capsule(p, {98, 72}, {98, 38}, 5.f));
    hose = std::min(hose, Capsule(p, {98, 38}, {88, 30}, 5.f));
    float base = RoundBox(p, {54, 16}, {34, 5}, 3.f);
    return std::min(std::min(body, hose), base);
}

float Trophy(Vec2 p) {
    float cup = Polygon(p, TROPHY_CUP) - 4.f;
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
        car = sdf::Subtract(car, Circle(p, {x, 38}, 16.f));
        car = std::min(car, Circle(p, {x, 38}, 11.f));
    }
    return car;
}

float Flag(Vec2 p) {
    float pole = Capsule(p, {34, 18}, {34, 110}, 5.f);
    // A waving cloth: top and bottom edges follow a gentle sine.
    float wave = 5.f * std::sin((p.x - 40.f) * 0.09f);
    float cloth = sdf::Intersect(std::max(40.f - p.x, p.x - 104.f),
                                 std::max(p.y - (106.f + wave), (64.f + wave) - p.y));
    return std::min(pole, cloth - 1.f);
}

float Sound(Vec2 p) {
    float d = Speaker(p);
    Vec2 c(60, 64);
    for (float r : {20.f, 36.f}) {
        float arc = Ring(p, c, r, 5.f);
        float a = sdf::AngleOf(p, c);
        if (!(a < 45.f || a > 315.f)) arc = 1e9f;
        d = std::min(d, arc);
    }
    return d;
}

float SoundOff(Vec2 p) {
    return std::min(Speaker(p), std::min(Capsule(p, {76, 48}, {104, 80}, 6.f),
                                         Capsule(p, {76, 80}, {104, 48}, 6.f)));
}

}  // namespace vorn::art::interface_draw
