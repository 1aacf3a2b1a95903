#pragma once
// Turns a painted texture into text (PNG, then standard Base64) and back.
//
// Decoding takes text from other players, so it refuses, before allocating pixels: text longer
// than MAX_ENCODED_LENGTH, a PNG declaring more than MAX_SIZE pixels a side or more than
// MAX_DECODED_BYTES of pixels, and any truncated or corrupt file.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"

namespace vorn {

class TextureSerializer {
public:
    static constexpr int MAX_SIZE = 2048;
    static constexpr size_t MAX_DECODED_BYTES = size_t(MAX_SIZE) * MAX_SIZE * 4;
    // Far above any painted layer: 1024 x 1024 of pure noise takes about 5.6 MB of Base64.
    static constexpr size_t MAX_ENCODED_LENGTH = size_t(16) << 20;
    // Chosen with bench/tuning_bench.cpp: zlib level 1 without row filters (memory level 7) is
    // the fastest to encode and decodes in a third of the time of any filtered setting, which
    // every remote car pays; filters and higher levels buy 5-15% smaller strings for 1.3-7x
    // the encode time.
    static constexpr PngEncodeOptions ENCODE_OPTIONS{1, PNG_FILTERS_NONE, PngStrategy::Default, 7};
    // Layers are written through libdeflate at this level with a filter chosen per row
    // (engine/render/FastPng.h); ENCODE_OPTIONS is the fallback should that fail.
    static constexpr int DEFLATE_LEVEL = 6;

    static PngLimits Limits();

    static std::string Texture2DToBase64(const Texture2D& texture);
    // Null when the text is not a PNG within the limits; error (when given) says why.
    static std::shared_ptr<Texture2D> Base64ToTexture2D(std::string_view encodedData,
                                                        std::string* error = nullptr);
    // Low 16 bits of the big-endian width and height in the PNG header; false when too short.
    static bool GetImageSize(std::span<const uint8_t> imageData, int& width, int& height);
    // imageData[offset] * 256 + imageData[offset + 1]; nullopt past the end.
    static std::optional<int> ReadInt(std::span<const uint8_t> imageData, size_t offset);
};

}  // namespace vorn
