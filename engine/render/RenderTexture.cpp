#include "engine/render/RenderTexture.h"

namespace vorn {

std::shared_ptr<RenderTexture> RenderTexture::active;
std::function<void(RenderTexture&)> RenderTexture::readbackHook;

RenderTexture::RenderTexture(int width, int height, int depthBits) : depthBits(depthBits) {
    CheckSize(width, height, "RenderTexture");
    w = width;
    h = height;
    pixels.assign(size_t(w) * size_t(h), Color32{});
}

namespace {
// The hook fills the pixels through MutablePixels itself; that write must not read back again.
bool g_inReadback = false;
}  // namespace

void RenderTexture::ReadBack() {
    if (!readbackHook || g_inReadback) return;
    g_inReadback = true;
    readbackHook(*this);
    g_inReadback = false;
}

std::span<const Color32> RenderTexture::ReadPixels() {
    ReadBack();
    return pixels;
}

Color32 RenderTexture::GetPixel32(int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return {};
    return ReadPixels()[size_t(y) * w + x];
}

Color32* RenderTexture::MutablePixels() {
    // A painter continues from what the GPU drew last, not from a stale copy.
    ReadBack();
    Touch();
    return pixels.data();
}

void RenderTexture::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    pixels[size_t(y) * w + x] = c;
    Touch();
}

void RenderTexture::Clear(Color32 c) {
    std::fill(pixels.begin(), pixels.end(), c);
    Touch();
}

}  // namespace vorn
