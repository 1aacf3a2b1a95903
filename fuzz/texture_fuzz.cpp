// Base64ToTexture2D fed arbitrary bytes: it returns a texture within the limits or nothing,
// never crashes, never allocates past its budget (run with -malloc_limit_mb=64).
//
// An input starting with an odd byte is taken as the PNG file itself (Base64-encoded here),
// so the fuzzer works on the decoder directly; otherwise the bytes are the encoded text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Base64.h"
#include "engine/Log.h"
#include "garage/TextureSerializer.h"

using namespace vorn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text = (data[0] & 1)
                           ? Base64Encode(std::span<const uint8_t>(data + 1, size - 1))
                           : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    auto texture = TextureSerializer::Base64ToTexture2D(text, &error);
    if (texture) {
        if (texture->width() > TextureSerializer::MAX_SIZE ||
            texture->height() > TextureSerializer::MAX_SIZE ||
            texture->GetPixels32().size() != size_t(texture->width()) * size_t(texture->height()))
            std::abort();
        // A decoded texture encodes and decodes to the same pixels.
        auto again =
            TextureSerializer::Base64ToTexture2D(TextureSerializer::Texture2DToBase64(*texture));
        if (!again) std::abort();
        auto a = texture->GetPixels32();
        auto b = again->GetPixels32();
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) std::abort();
    } else if (error.empty()) {
        std::abort();  // every refusal says why
    }
    return 0;
}
