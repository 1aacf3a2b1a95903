// The splash logo and the painted backgrounds and level thumbnails.
#include <array>
#include <cmath>
#include <vector>

#include "content/art/InterfaceArtDraw.h"

namespace vorn::art::interface_draw {

namespace {

// The wordmark "VORN" in rounded geometric strokes, leaning forward.
float Wordmark(Vec2 p) {
    const float base = 120.f, top = 272.f, mid = (base + top) * 0.5f, lean = 0.22f;
    const float r = 17.f;  // half the stroke
    Vec2 q(p.x - (p.y - base) * lean, p.y);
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

}  // namespace

std::shared_ptr<Sprite> Logo() {
    Raster r(768, 384, Color(kAccent.r, kAccent.g, kAccent.b, 0.f));
    // Warm glow behind the letters.
    r.Paint([](Vec2 p) {
        Vec2 d = (p - Vec2(384.f, 200.f)) / Vec2(360.f, 170.f);
        float a = std::clamp(1.f - glm::length(d), 0.f, 1.f);
        return WithAlpha(kAccent, 0.22f * a * a);
    });
    // The road: a ribbon that sweeps under the word and thins out towards the horizon.
    auto road = [](Vec2 p) {
        float t = std::clamp((p.x - 60.f) / 640.f, 0.f, 1.f);
        float centre = 86.f - 26.f * std::sin(t * 3.14159f) + t * 18.f;
        float half = 14.f * (1.f - t) + 1.5f;
        float d = std::abs(p.y - centre) - half;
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
        float edge = 76.f;
        while (edge < 400.f && Wordmark(Vec2(edge, y)) > 0.f) edge += 1.f;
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

// A road running into a dusk (or night) horizon, in the palette's inks with a warm sun.
std::shared_ptr<Sprite> Backdrop(int w, int h, const Scene& s, const std::string& name) {
    Raster r(w, h, Color(0, 0, 0, 1));
    const float W = float(w), H = float(h);
    const float hy = s.horizon * H;
    const Vec2 vp(s.focusX * W, hy);
    const Color skyTop = s.night ? kNight : Color(0.07f, 0.09f, 0.15f, 1.f);
    const Color skyLow = s.night ? Color(0.09f, 0.10f, 0.17f, 1.f) : kDusk;
    const Color groundNear = Color(0.035f, 0.045f, 0.07f, 1.f);
    const Color groundFar = Color(0.10f, 0.11f, 0.16f, 1.f);

    r.Paint([&](Vec2 p) {
        if (p.y >= hy) return Mix(skyLow, skyTop, std::pow((p.y - hy) / (H - hy), 0.7f));
        return Mix(groundNear, groundFar, std::pow(p.y / hy, 1.6f));
    });
    // The sun low over the road, and its glow.
    const Vec2 sun(vp.x, hy + H * 0.07f);
    r.Paint([&](Vec2 p) {
        Vec2 d = (p - sun) / Vec2(W * 0.55f, H * 0.42f);
        float a = std::clamp(1.f - glm::length(d), 0.f, 1.f);
        return WithAlpha(s.night ? kSkyBlue : kAccent, (s.night ? 0.10f : 0.30f) * a * a);
    });
    if (!s.night) {
        r.Paint(
            [&](Vec2 p) {
                float d = Circle(p, sun, H * 0.095f);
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
            float x = -rnd.Range(0.f, 20.f);
            while (x < W) {
                float bw = rnd.Range(W * 0.025f, W * 0.07f);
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
                x += bw + rnd.Range(1.f, W * 0.015f);
            }
        }
    }
    // The road: converges on the vanishing point, with glowing edges and centre dashes.
    const float nearHalf = W * 0.42f;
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
        r.Fill([&](Vec2 p) { return Circle(p, c, rad); }, WithAlpha(col, rnd.Range(0.05f, 0.16f)),
               rad * 0.6f, Box::Around(c, rad * 1.8f));
    }
    // Vignette.
    r.Paint([&](Vec2 p) {
        Vec2 d = (p - Vec2(W * 0.5f, H * 0.5f)) / Vec2(W * 0.62f, H * 0.62f);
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
        Color c = night ? Color(0.13f, 0.15f, 0.22f, 1.f) : day[size_t(rnd.Next() * 3.99f)];
        Vec2 c0(x + bw * 0.5f, hy + bh * 0.5f - 2.f);
        r.Fill(
            [&](Vec2 p) {
                return RoundBox(p, c0, {bw * 0.5f, bh * 0.5f}, 2.f);
            },
            c, 0.f, Box{x - 2, hy - 4, x + bw + 2, hy + bh + 2});
        // Shaded right side for a little depth.
        r.Fill(
            [&](Vec2 p) {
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
            return RoundBox(p, {160.f, 36.f}, {170.f, 20.f}, 0.f);
        },
        night ? Color(0.07f, 0.08f, 0.11f, 1.f) : Color(0.30f, 0.32f, 0.36f, 1.f));
    for (float dx = 10.f; dx < 320.f; dx += 40.f)
        r.Fill(
            [&](Vec2 p) {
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

}  // namespace vorn::art::interface_draw
