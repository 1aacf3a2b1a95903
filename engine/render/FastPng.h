#pragma once
// PNG for 8-bit RGBA pictures: a deflater built for mostly transparent layers (FastPngDeflate.h)
// with libdeflate for the exhaustive levels, and libdeflate's inflate, several times quicker
// than libpng's.
//
// Encode writes an ordinary PNG (8-bit RGBA, no interlace) whose rows each take the filter
// (none, sub or up) that leaves the smallest sum of bytes; any PNG decoder reads it.
// Decode takes only that same subset (8-bit RGBA, no interlace, every filter type) and leaves
// anything else to Png::Decode: TryDecode returns nullopt for "not mine", and an error result
// for a file of that subset that is corrupt or outside the limits. Nothing is allocated before
// the declared size passed the limits, and the image data is inflated into a buffer of exactly
// the size the header declares: longer or shorter data is an error.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Png.h"

namespace vorn {

class Texture2D;

class FastPng {
public:
    // level 1..9: effort of our own deflater; 10..12: libdeflate's exhaustive levels.
    static std::vector<uint8_t> Encode(int width, int height, std::span<const Color32> pixels,
                                       int level, bool bottomRowFirst);
    static std::optional<PngDecodeResult> TryDecode(std::span<const uint8_t> bytes,
                                                    const PngLimits& limits, bool bottomRowFirst);
    // The same straight into a texture (RGBA32, its chain kept), without a copy in between: a
    // result without error means the texture holds the picture. The texture is resized only
    // once the header and the chunks passed the checks; after a later error it holds a partial
    // picture and should be dropped or loaded again.
    static std::optional<PngDecodeResult> TryDecodeInto(std::span<const uint8_t> bytes,
                                                        const PngLimits& limits,
                                                        bool bottomRowFirst, Texture2D& texture);
};

}  // namespace vorn
