/*
 * Stores the canvas's pixels, composites onto them and copies them into a texture. Fill and Paint
 * in the header reach the pixels through Blend, which keeps colours in straight alpha, and
 * ToTexture copies the rows out unflipped.
 */
#include "content/art/Raster.h"

namespace vorn::art {

// d keeps the smallest squared distance to an edge, and s flips at each edge a ray from p crosses,
// so an odd count means inside. Fewer than three points count as far outside.
float sdf::Polygon(Vec2 p, std::span<const Vec2> v) {
    if (v.size() < 3) return 1e9f;
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], wv = p - v[i];
        Vec2 b = wv - e * std::clamp(glm::dot(wv, e) / std::max(glm::dot(e, e), 1e-9f), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * wv.y> e.y * wv.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

Raster::Raster(int width, int height, Color clear)
    : w(std::max(width, 1)), h(std::max(height, 1)), px(size_t(w) * size_t(h), clear) {}

void Raster::Blend(int x, int y, const Color& c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Color& d = px[size_t(y) * w + x];
    float a = std::clamp(c.a * coverage, 0.f, 1.f);
    // Alpha 0.5 over 0.5 gives 0.75; mix weighs the colours 0.5 to 0.25 and divides by 0.75.
    float outA = a + d.a * (1.f - a);
    if (outA <= 1e-6f) {
        d = Color::Clear();
        return;
    }
    auto mix = [&](float src, float dst) { return (src * a + dst * d.a * (1.f - a)) / outA; };
    d = Color(mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA);
}

Color Raster::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::Clear();
    return px[size_t(y) * w + x];
}

std::shared_ptr<Texture2D> Raster::ToTexture(const std::string& name, bool mipChain) const {
    auto t = Texture2D::Create(w, h, TextureFormat::RGBA32, mipChain, false);
    t->name = name;
    t->wrapMode = TextureWrapMode::Clamp;
    t->filterMode = mipChain ? FilterMode::Trilinear : FilterMode::Bilinear;
    Color32* out = t->MutablePixels();
    for (size_t i = 0; i < px.size(); ++i) out[i] = Color32(px[i]);
    t->Apply(mipChain);
    return t;
}

}  // namespace vorn::art
