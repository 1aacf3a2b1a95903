#pragma once
// A small software canvas for pictures made by code: shapes given as signed distance functions
// (pixels, negative inside) are composited with anti-aliased or soft edges.
//
// Coordinates are pixels with the origin at the bottom-left, the order texture rows are
// stored in, so ToTexture needs no flip.
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Texture2D.h"

namespace vorn::art {

struct Box {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    static Box Around(Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }
};

namespace sdf {
inline float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
inline float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A stroke from a to b with round ends, `r` thick on each side.
inline float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}
inline float Ring(Vec2 p, Vec2 c, float r, float halfWidth) {
    return std::abs(glm::length(p - c) - r) - halfWidth;
}
// Polygon given in order (either winding), exact distance.
float Polygon(Vec2 p, std::span<const Vec2> v);
inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Subtract(float a, float b) {
    return std::max(a, -b);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}
// Angle of p around c in degrees, 0 along +x, counter-clockwise, 0..360.
inline float AngleOf(Vec2 p, Vec2 c) {
    float a = std::atan2(p.y - c.y, p.x - c.x) * 57.29578f;
    return a < 0 ? a + 360.f : a;
}
}  // namespace sdf

class Raster {
public:
    // Pictures drawn in white for tinting start from transparent white, so filtered edges fade
    // out instead of darkening towards black.
    Raster(int width, int height, Color clear = Color(1.f, 1.f, 1.f, 0.f));

    int width() const { return w; }
    int height() const { return h; }

    // Composites c over the picture where sdf(p) < 0. soft 0: a one-pixel anti-aliased edge;
    // soft > 0: the edge fades over that many pixels on each side.
    template <typename F>
    void Fill(F&& shape, const Color& c, float soft = 0.f, Box box = {}) {
        ForBox(box, soft + 1.f, [&](int x, int y, Vec2 p) {
            float d = shape(p);
            float cov = soft > 0.f ? Smooth(soft, -soft, d) : std::clamp(0.5f - d, 0.f, 1.f);
            if (cov > 0.f) Blend(x, y, c, cov);
        });
    }
    // Composites shade(p) over every pixel of the box.
    template <typename F>
    void Paint(F&& shade, Box box = {}) {
        ForBox(box, 0.f, [&](int x, int y, Vec2 p) { Blend(x, y, shade(p), 1.f); });
    }
    // Multiplies the alpha of every pixel by mask(p) in 0..1 (cut-outs, fades).
    template <typename F>
    void MaskAlpha(F&& mask) {
        ForBox({}, 0.f, [&](int x, int y, Vec2 p) {
            px[size_t(y) * w + x].a *= std::clamp(mask(p), 0.f, 1.f);
        });
    }

    void Blend(int x, int y, const Color& c, float coverage);
    Color At(int x, int y) const;
    // Pixels as a texture (bilinear, clamped, with mip levels when asked).
    std::shared_ptr<Texture2D> ToTexture(const std::string& name, bool mipChain = false) const;

    static float Smooth(float edge0, float edge1, float x) {
        float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
        return t * t * (3.f - 2.f * t);
    }

private:
    template <typename F>
    void ForBox(const Box& b, float pad, F&& f) {
        int x0 = std::max(0, int(std::floor(b.x0 - pad))),
            y0 = std::max(0, int(std::floor(b.y0 - pad)));
        int x1 = std::min(w, int(std::ceil(b.x1 + pad)) + 1),
            y1 = std::min(h, int(std::ceil(b.y1 + pad)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) f(x, y, Vec2(float(x) + 0.5f, float(y) + 0.5f));
    }

    int w, h;
    std::vector<Color> px;  // straight alpha
};

}  // namespace vorn::art
