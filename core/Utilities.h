#pragma once
// Small helpers shared across the game.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

class Sprite;
class Texture2D;

class Utilities {
public:
    // MD5 of the UTF-8 bytes of text + the wallet salt, as 32 lowercase hex digits.
    static std::string Md5Sum(std::string_view text);
    // Whether bit `layer` (0..31) of a layer mask is set; layers outside 0..31 are never in a mask.
    static bool IsMaskContainsLayer(int32_t mask, int layer);
    // A sprite covering the whole texture, pivot at its centre; null for a null texture.
    static std::shared_ptr<Sprite> textureToSprite(std::shared_ptr<Texture2D> texture);
    // Runs the action once on the next frame.
    static void WaitFrame(std::function<void()> action);
};

}  // namespace vorn
