#include "engine/render/RenderTexture.h"

#include <algorithm>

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

Color32* RenderTexture::EditPixels() {
    ReadBack();
    return pixels.data();
}

void RenderTexture::CommitRegion(const RectInt& changed) {
    int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
    int x1 = std::min(changed.x + changed.width, w), y1 = std::min(changed.y + changed.height, h);
    if (x1 <= x0 || y1 <= y0) return;
    if (commits.empty() || commits.back().after != version()) {
        // Something else changed the pixels since the last commit: count from here.
        commits.clear();
        commitBase = version();
    } else if (commits.size() == MAX_COMMITS) {
        // A reader that synced at the oldest commit gets everything; later ones are still exact.
        commitBase = commits.front().after;
        commits.erase(commits.begin());
    }
    Touch();
    commits.push_back({version(), {x0, y0, x1 - x0, y1 - y0}});
}

RectInt RenderTexture::ChangedSince(uint64_t since) const {
    if (since == version()) return {};
    if (commits.empty() || commits.back().after != version()) return {0, 0, w, h};
    size_t first = 0;
    if (since != commitBase) {
        while (first < commits.size() && commits[first].after != since) ++first;
        if (first == commits.size()) return {0, 0, w, h};
        ++first;
    }
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (size_t i = first; i < commits.size(); ++i) {
        const RectInt& r = commits[i].rect;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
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
