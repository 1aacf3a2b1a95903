/*
 * Holds a texture's pixels in one array of width times height, row after row, and edits, resizes,
 * loads and encodes them. Each path that changes pixels ends in or begins with Touch, which is how
 * caches notice. Pixels can also be copied in from the active render target.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/render/RenderTexture.h"

namespace vorn {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : fmt(format), mips(mipChain), isLinear(linear) {
    // May set both sides to 0, so the members are assigned only afterwards.
    CheckSize(width, height, "Texture2D");
    w = width;
    h = height;
    pixels.assign(size_t(w) * size_t(h), Color32{});
}

int Texture2D::mipmapCount() const {
    if (!mips) return 1;
    int levels = 1;
    // Halves the longer side, rounding down: 8x2 goes 8, 4, 2, 1 and gives 4 levels.
    for (int side = std::max(w, h); side > 1; side /= 2) ++levels;
    return levels;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {};
    return pixels[size_t(y) * w + x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    pixels[size_t(y) * w + x] = c;
    Touch();
}

bool Texture2D::SetPixels32(std::span<const Color32> values) {
    if (values.size() != pixels.size()) return false;
    std::copy(values.begin(), values.end(), pixels.begin());
    Touch();
    return true;
}

void Texture2D::Fill(Color32 c) {
    std::fill(pixels.begin(), pixels.end(), c);
    Touch();
}

Color32* Texture2D::MutablePixels() {
    // Only taking the pointer changes the version; writes made through it after a cache has looked
    // need Apply or another call here.
    Touch();
    return pixels.data();
}

void Texture2D::Apply(bool /*updateMipmaps*/) {
    // Mip levels are derived from level 0 by whoever uploads the texture; in memory only level 0
    // exists, so applying just marks the contents changed for caches and uploads.
    Touch();
}

void Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    CheckSize(width, height, "Texture2D");
    w = width;
    h = height;
    fmt = format;
    mips = mipChain;
    pixels.assign(size_t(w) * size_t(h), Color32{});
    Touch();
}

bool Texture2D::ReadPixels(const RectInt& source, int destX, int destY) {
    // Holding a shared pointer keeps the target alive while its pixels are being copied.
    auto target = RenderTexture::active;
    if (!target) return false;
    auto src = target->ReadPixels();
    const int tw = target->width(), th = target->height();
    for (int row = 0; row < source.height; ++row) {
        int sy = source.y + row, dy = destY + row;
        // Skipping instead of shifting keeps the rest aligned: with source x -2 and destX 0,
        // source column 0 lands in destination column 2.
        if (sy < 0 || sy >= th || dy < 0 || dy >= h) continue;
        for (int col = 0; col < source.width; ++col) {
            int sx = source.x + col, dx = destX + col;
            if (sx < 0 || sx >= tw || dx < 0 || dx >= w) continue;
            pixels[size_t(dy) * w + dx] = src[size_t(sy) * tw + sx];
        }
    }
    Touch();
    return true;
}

bool Texture2D::LoadImage(std::span<const uint8_t> png, const PngLimits& limits,
                          std::string* error) {
    // Decoded apart from the members, so a failure leaves the texture as it was.
    auto decoded = Png::Decode(png, limits, /*bottomRowFirst=*/true);
    if (!decoded) {
        if (error) *error = decoded.error;
        return false;
    }
    w = decoded.image->width;
    h = decoded.image->height;
    fmt = TextureFormat::RGBA32;
    pixels = std::move(decoded.image->pixels);
    Touch();
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG(const PngEncodeOptions& options) const {
    return Png::Encode(w, h, pixels, options, /*bottomRowFirst=*/true);
}

}  // namespace vorn
