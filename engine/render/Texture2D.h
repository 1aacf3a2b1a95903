#pragma once
// A 2D texture with 32-bit RGBA pixels kept in memory (readable and writable).
//
// Pixel rows are stored bottom row first (row 0 is v = 0), the way texture coordinates and GL
// uploads count them. PNG files are written and read top row first; EncodeToPNG and LoadImage
// flip accordingly, so an encode/decode round trip keeps every pixel where it was.
//
// Every pixel change bumps version() (see Texture). Writers that go through MutablePixels()
// bump it when they take the pointer.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Png.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace vorn {

// Both are 8 bits per channel, held as RGBA in memory; the distinction only matters to a GPU
// upload.
enum class TextureFormat { RGBA32 = 4, ARGB32 = 5 };

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32,
              bool mipChain = true, bool linear = false);
    Texture2D(const Texture2D& other) = default;

    static std::shared_ptr<Texture2D> Create(int width, int height,
                                             TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = true, bool linear = false) {
        return std::make_shared<Texture2D>(width, height, format, mipChain, linear);
    }

    TextureFormat format() const { return fmt; }
    bool mipChain() const { return mips; }
    // Levels a full chain down to 1x1 has (1 without a chain).
    int mipmapCount() const;
    bool linear() const { return isLinear; }
    // Not written into saved scenes (runtime-made textures such as decoded decals).
    bool dontSave = false;

    Color32 GetPixel32(int x, int y) const;  // out of range reads transparent black
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel32(int x, int y, Color32 c);  // out of range is ignored
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, Color32(c)); }

    std::span<const Color32> GetPixels32() const { return pixels; }
    // False (and nothing changed) when the count is not width * height.
    bool SetPixels32(std::span<const Color32> values);
    void Fill(Color32 c);
    Color32* MutablePixels();

    // Marks the pixels final (GPU backends upload here). updateMipmaps only matters with a chain.
    void Apply(bool updateMipmaps = true);
    // New size (and format, chain); the pixels become transparent black.
    void Reinitialize(int width, int height, TextureFormat format, bool mipChain);

    // Copies a rectangle of the active render target (RenderTexture::active) to (destX, destY).
    // Parts outside either surface are skipped. False when there is no active target.
    bool ReadPixels(const RectInt& source, int destX, int destY);

    // Replaces size and pixels with a decoded PNG; false (texture unchanged) when it does not
    // decode within the limits (error, when given, says why). The format becomes RGBA32 and
    // the chain is kept as it was.
    bool LoadImage(std::span<const uint8_t> png, const PngLimits& limits = PngLimits{},
                   std::string* error = nullptr);
    std::vector<uint8_t> EncodeToPNG(const PngEncodeOptions& options = PngEncodeOptions{}) const;

private:
    TextureFormat fmt;
    bool mips;
    bool isLinear;
    std::vector<Color32> pixels;
};

}  // namespace vorn
