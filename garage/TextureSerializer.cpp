#include "garage/TextureSerializer.h"

#include "engine/Base64.h"
#include "engine/render/FastPng.h"

namespace vorn {

PngLimits TextureSerializer::Limits() {
    PngLimits l;
    l.maxWidth = MAX_SIZE;
    l.maxHeight = MAX_SIZE;
    l.maxDecodedBytes = MAX_DECODED_BYTES;
    l.maxChunkBytes = size_t(1) << 20;
    return l;
}

std::string TextureSerializer::Texture2DToBase64(const Texture2D& texture) {
    // Texture rows are bottom row first; the file's are top row first.
    auto png = FastPng::Encode(texture.width(), texture.height(), texture.GetPixels32(),
                               DEFLATE_LEVEL, true);
    if (png.empty()) png = texture.EncodeToPNG(ENCODE_OPTIONS);
    return Base64Encode(png);
}

std::shared_ptr<Texture2D> TextureSerializer::Base64ToTexture2D(std::string_view encodedData,
                                                                std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<Texture2D> {
        if (error) *error = why;
        return nullptr;
    };
    if (encodedData.size() > MAX_ENCODED_LENGTH) return fail("encoded texture is too long");
    auto bytes = Base64Decode(encodedData);
    if (!bytes) return fail("not Base64");
    int width = 0, height = 0;
    if (!GetImageSize(*bytes, width, height)) return fail("too short for a PNG header");

    // The full header is checked here, not just the 16 bits the size is read from.
    auto header = Png::ReadHeader(*bytes);
    if (!header) return fail("not a PNG file");
    if (header->width > MAX_SIZE || header->height > MAX_SIZE)
        return fail("declared size is above the limit");

    // The decoder sets the final size and format; nothing is allocated before it has checked
    // the file against the limits.
    auto texture = std::make_shared<Texture2D>(0, 0, TextureFormat::ARGB32, false, true);
    texture->filterMode = FilterMode::Point;
    texture->dontSave = true;
    // Our own layers (8-bit RGBA) take the quick inflate; any other PNG, and any file the quick
    // path refuses, goes through libpng, which says why it is refused.
    if (auto quick = FastPng::TryDecodeInto(*bytes, Limits(), true, *texture);
        quick && quick->error.empty())
        return texture;
    if (!texture->LoadImage(*bytes, Limits(), error)) return nullptr;
    return texture;
}

bool TextureSerializer::GetImageSize(std::span<const uint8_t> imageData, int& width, int& height) {
    auto w = ReadInt(imageData, 18);
    auto h = ReadInt(imageData, 22);
    if (!w || !h) return false;
    width = *w;
    height = *h;
    return true;
}

std::optional<int> TextureSerializer::ReadInt(std::span<const uint8_t> imageData, size_t offset) {
    if (offset >= imageData.size() || imageData.size() - offset < 2) return std::nullopt;
    return int(imageData[offset]) * 256 + int(imageData[offset + 1]);
}

}  // namespace vorn
