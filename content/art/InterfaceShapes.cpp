// Sliced button, panel and pill shapes and the simple shapes of the interface, white to be tinted.
#include <cmath>

#include "content/art/InterfaceArtDraw.h"

namespace vorn::art::interface_draw {

namespace {

// A 4 px light band with a 2 px dark edge outside it, along a rounded box or a circle.
Color RingAt(float d) {
    const float light = std::clamp(3.f - std::abs(d + 2.5f), 0.f, 1.f);
    const float edge = std::clamp(2.f - std::abs(d - 1.5f), 0.f, 1.f);
    const float a = std::max(light, edge);
    const float v = a > 0.f ? light / a : 0.f;
    return Color(v, v, v, a);
}

}  // namespace

std::shared_ptr<Sprite> ToSprite(const Raster& r, const std::string& name, bool mips) {
    auto s = Sprite::Create(r.ToTexture(name, mips));
    s->name = name;
    return s;
}

std::shared_ptr<Sprite> Button() {
    Raster r(96, 96);
    Vec2 c(48.f, 48.f), half(46.f, 46.f);
    const float radius = 26.f;
    // Lit from above: a gentle gradient, then a bright rim along the upper edge.
    r.Paint([&](Vec2 p) {
        float d = RoundBox(p, c, half, radius);
        float cov = std::clamp(0.5f - d, 0.f, 1.f);
        float t = p.y / 96.f;
        float shade = 0.80f + 0.14f * t;
        float rim = Raster::Smooth(-3.5f, -1.f, d) * Raster::Smooth(40.f, 80.f, p.y);
        shade = std::min(1.f, shade + rim * 0.2f);
        return Color(shade, shade, shade, cov);
    });
    return ToSprite(r, "Button");
}

std::shared_ptr<Sprite> ButtonOutline() {
    Raster r(96, 96);
    r.Fill([](Vec2 p) { return std::abs(RoundBox(p, Vec2(48.f), Vec2(45.f), 25.f)) - 1.75f; },
           WHITE);
    return ToSprite(r, "ButtonOutline");
}

std::shared_ptr<Sprite> ButtonShadow() {
    Raster r(112, 112);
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
        float rim = Raster::Smooth(-2.5f, -0.5f, d) * Raster::Smooth(64.f, 110.f, p.y);
        float shade = 0.93f + 0.07f * rim;
        return Color(shade, shade, shade, cov);
    });
    return ToSprite(r, "Panel");
}

std::shared_ptr<Sprite> Pill() {
    Raster r(64, 64);
    r.Fill([](Vec2 p) { return Circle(p, Vec2(32.f), 31.f); }, WHITE);
    return ToSprite(r, "Pill");
}

std::shared_ptr<Sprite> CircleShape() {
    Raster r(64, 64);
    r.Fill([](Vec2 p) { return Circle(p, Vec2(32.f), 31.f); }, WHITE);
    return ToSprite(r, "Circle", true);
}

std::shared_ptr<Sprite> FocusRing() {
    Raster r(112, 112);
    r.Paint([](Vec2 p) { return RingAt(RoundBox(p, Vec2(56.f), Vec2(51.f), 30.f)); });
    return ToSprite(r, "FocusRing");
}

std::shared_ptr<Sprite> FocusRingRound() {
    Raster r(128, 128);
    r.Paint([](Vec2 p) { return RingAt(glm::length(p - Vec2(64.f)) - 59.f); });
    return ToSprite(r, "FocusRingRound", true);
}

std::shared_ptr<Sprite> FadeRight() {
    Raster r(128, 4);
    r.Paint([](Vec2 p) { return Color(1.f, 1.f, 1.f, 1.f - Raster::Smooth(0.f, 128.f, p.x)); });
    return ToSprite(r, "FadeRight");
}

std::shared_ptr<Sprite> Glow() {
    Raster r(128, 128);
    r.Paint([](Vec2 p) {
        float d = glm::length(p - Vec2(64.f)) / 63.f;
        float a = std::clamp(1.f - d, 0.f, 1.f);
        return Color(1.f, 1.f, 1.f, a * a * (0.6f + 0.4f * a));
    });
    return ToSprite(r, "Glow", true);
}

std::shared_ptr<Sprite> Gradient() {
    Raster r(4, 128);
    r.Paint([](Vec2 p) { return Color(1.f, 1.f, 1.f, Raster::Smooth(0.f, 128.f, p.y)); });
    return ToSprite(r, "Gradient");
}
}  // namespace vorn::art::interface_draw
