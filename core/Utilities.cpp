/*
 * Stateless helpers for digests, layer masks, sprites and deferred calls; a failed digest yields
 * an empty string, and a deferred action without a running engine is logged and dropped.
 */
#include "core/Utilities.h"

#include <openssl/evp.h>

#include "core/WalletSettings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/Sprite.h"

namespace vorn {

std::string Utilities::Md5Sum(std::string_view text) {
    std::string input(text);
    input += WalletSettings::Current().salt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        Log::Error("Md5Sum: the MD5 digest is not available");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3F becomes "3f", and a 16-byte MD5 digest becomes 32
        // characters.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

bool Utilities::IsMaskContainsLayer(int32_t mask, int layer) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the range check. The unsigned cast
    // lets bit 31 of a negative mask be tested like the others.
    if (layer < 0 || layer > 31) return false;
    return (uint32_t(mask) >> layer) & 1u;
}

std::shared_ptr<Sprite> Utilities::textureToSprite(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    return Sprite::Create(std::move(texture));
}

void Utilities::WaitFrame(std::function<void()> action) {
    if (!action) return;
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("WaitFrame: no engine is running; the action is dropped");
        return;
    }
    engine->Post(std::move(action));
}

}  // namespace vorn
