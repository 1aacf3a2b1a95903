/*
 * Paints a small landscape pixel by pixel from a seed. Generate first draws the colours and
 * positions from one generator, then works out each pixel from its place in the picture, with
 * later shapes painted over earlier ones: sky and sun or ground and road, then the car, then its
 * wheels. Hsv turns the hues into colours.
 */
#include "platform/ads/AdPicture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vorn {
namespace {

// Hue runs in turns, so 1.1 is the same as 0.1. The circle has six sectors, i being the sector and
// f the place within it: 0.5 gives i = 3 and f = 0, hence {p, v, v}, a cyan.
Color Hsv(float h, float s, float v) {
    h = h - std::floor(h);
    float i = std::floor(h * 6.f), f = h * 6.f - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (int(i) % 6) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

}  // namespace

std::shared_ptr<Texture2D> AdPicture::Generate(uint32_t seed, int width, int height) {
    width = std::clamp(width, 8, 2048);
    height = std::clamp(height, 8, 2048);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // The order of the draws is part of the result: adding or swapping one changes the picture a
    // given seed makes.
    const float hue = unit(random);
    const Color skyTop = Hsv(hue, 0.6f, 0.9f);
    const Color skyLow = Hsv(hue + 0.1f, 0.3f, 1.f);
    const Color sun = Hsv(hue + 0.5f, 0.5f, 1.f);
    const Color car = Hsv(hue + 0.33f + 0.3f * unit(random), 0.8f, 0.85f);
    const float sunX = 0.15f + 0.7f * unit(random), sunY = 0.65f + 0.2f * unit(random);
    const float carX = 0.2f + 0.6f * unit(random);
    const float horizon = 0.45f;

    auto texture = Texture2D::Create(width, height, TextureFormat::RGBA32, false);
    Color32* px = texture->MutablePixels();
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / height;  // 0 at the bottom
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width;
            Color c;
            if (v > horizon) {
                c = Color::Lerp(skyLow, skyTop, (v - horizon) / (1 - horizon));
                // Scaled by the aspect ratio so that distances count in picture heights and the
                // sun stays round. Its radius is the root of 0.012, about 0.11, or 20 pixels at a
                // height of 180.
                float dx = (u - sunX) * width / height, dy = v - sunY;
                if (dx * dx + dy * dy < 0.012f) c = sun;
            } else {
                // A road narrowing to the horizon, with a dashed middle line.
                float half = 0.05f + 0.45f * (horizon - v) / horizon;
                // half grows from 0.05 at the horizon to 0.5 at the bottom edge, where the road
                // fills the whole width.
                bool road = std::abs(u - 0.5f) < half;
                c = road ? Color(0.25f, 0.25f, 0.28f) : Color(0.2f, 0.5f, 0.2f);
                // The height is cut into 40 bands and the even ones carry the dash.
                if (road && std::abs(u - 0.5f) < half * 0.04f && int(v * 40) % 2 == 0)
                    c = Color(0.95f, 0.95f, 0.8f);
            }
            // The car: a body, a cabin and two wheels.
            float cu = (u - carX) * width / height, cv = v - 0.18f;
            if (std::abs(cu) < 0.22f && cv > 0 && cv < 0.09f) c = car;
            if (std::abs(cu) < 0.12f && cv >= 0.09f && cv < 0.15f)
                c = Color::Lerp(car, Color::White(), 0.4f);
            for (float w : {-0.13f, 0.13f}) {
                float wx = cu - w, wy = cv;
                if (wx * wx + wy * wy < 0.0025f) c = Color(0.08f, 0.08f, 0.08f);
            }
            c.a = 1;
            px[size_t(y) * size_t(width) + size_t(x)] = Color32(c);
        }
    }
    texture->Apply(false);
    return texture;
}

}  // namespace vorn
