#pragma once
// PNG encode and decode (libpng) with hard limits, for files that may come from other players.
//
// Decoding never trusts the file: the declared size is checked against the limits before any
// pixel buffer is made, libpng's own chunk limits are set, and a truncated or corrupt file gives
// an error value. The work is bounded by the declared size, not by the file: the image data may
// take no more bytes than an image of that size can need, and it is inflated once up front and
// only up to the declared size; image data that goes on past it (or leaves bytes after its end)
// is an error. Pixels are RGBA8, top row first (file order).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace vorn {

struct PngLimits {
    int maxWidth = 4096;
    int maxHeight = 4096;
    // Memory the decoded RGBA8 pixels may take.
    size_t maxDecodedBytes = size_t(4096) * 4096 * 4;
    // Largest single ancillary chunk libpng may buffer (text, ICC profiles...).
    size_t maxChunkBytes = size_t(1) << 20;
    // All chunks other than the image data together (headers, text, palettes...).
    size_t maxOtherBytes = size_t(1) << 20;
    // Chunks in the file; encoders split image data into pieces of 8 KiB or more.
    size_t maxChunks = 16384;
};

// zlib strategies by name so callers need not include zlib.
enum class PngStrategy { Default = 0, Filtered = 1, HuffmanOnly = 2, Rle = 3 };

// Row filters libpng may try (a bit set of the PNG filter types).
enum PngFilter : int {
    PNG_FILTERS_NONE = 0x08,
    PNG_FILTERS_SUB = 0x10,
    PNG_FILTERS_UP = 0x20,
    PNG_FILTERS_AVG = 0x40,
    PNG_FILTERS_PAETH = 0x80,
    PNG_FILTERS_ALL = 0xf8,
};

struct PngEncodeOptions {
    int level = 1;
    int filters = PNG_FILTERS_NONE;
    PngStrategy strategy = PngStrategy::Default;
    // zlib's memory level (1..9): smaller hash tables are cheaper to slide on large images.
    int memLevel = 8;
    // Unfiltered images of at least this many pixels are deflated in PARALLEL_SEGMENTS pieces on
    // worker threads and joined into one zlib stream (each piece ends on a byte-aligned sync
    // flush, as pigz does). The file is an ordinary PNG; the pieces only lose matches across
    // their seams. 0 turns it off.
    int parallelMinPixels = 256 * 256;
    static constexpr int PARALLEL_SEGMENTS = 4;
};

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // width * height, in the order asked for
};

struct PngDecodeResult {
    std::optional<PngImage> image;
    std::string error;  // set when image is empty
    explicit operator bool() const { return image.has_value(); }
};

struct PngHeader {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;
};

class Png {
public:
    // The IHDR fields without decoding; nullopt when the bytes do not start like a PNG.
    static std::optional<PngHeader> ReadHeader(std::span<const uint8_t> bytes);
    // bottomRowFirst: hand the rows back bottom row first (texture order) instead of file order.
    static PngDecodeResult Decode(std::span<const uint8_t> bytes, const PngLimits& limits = {},
                                  bool bottomRowFirst = false);
    // Pixels: width * height RGBA8, top row first unless bottomRowFirst. Empty result when the
    // arguments do not fit.
    static std::vector<uint8_t> Encode(int width, int height, std::span<const Color32> pixels,
                                       const PngEncodeOptions& options = {},
                                       bool bottomRowFirst = false);
};

}  // namespace vorn
