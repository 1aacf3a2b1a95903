#pragma once
// A texture that drawing and painting write into, whose pixels can be read back.
//
// The headless backend keeps the pixels in memory; a GPU backend sets readbackHook so the
// memory copy is refreshed from the GPU before anyone reads it. Rows are bottom row first.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace vorn {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 0);
    RenderTexture(const RenderTexture& other) = default;

    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 0) {
        return std::make_shared<RenderTexture>(width, height, depthBits);
    }

    // The target ReadPixels copies from; null when drawing goes to the screen.
    static std::shared_ptr<RenderTexture> active;
    // Set by GPU backends: brings the memory copy up to date before a read.
    static std::function<void(RenderTexture&)> readbackHook;

    int depth() const { return depthBits; }

    // Current pixels (runs the readback hook first).
    std::span<const Color32> ReadPixels();
    Color32 GetPixel32(int x, int y);
    // Drawing in memory: painters and the headless backend write here.
    Color32* MutablePixels();
    void SetPixel32(int x, int y, Color32 c);
    void Clear(Color32 c);

    // For painters that learn what they changed as they go: EditPixels gives the current pixels
    // (read back first) without marking anything; CommitRegion then marks only that rectangle
    // changed, so a GPU copy can take just that part.
    Color32* EditPixels();
    void CommitRegion(const RectInt& changed);
    // What changed since the given version: the committed rectangles when every change since
    // then was a committed one, otherwise the whole texture.
    RectInt ChangedSince(uint64_t since) const;

private:
    void ReadBack();
    int depthBits;
    std::vector<Color32> pixels;
    // Committed rectangles since the last other change: the version each one left behind.
    static constexpr size_t MAX_COMMITS = 32;
    struct Commit {
        uint64_t after;
        RectInt rect;
    };
    uint64_t commitBase = 0;  // version before the first kept commit
    std::vector<Commit> commits;
};

}  // namespace vorn
