/*
 * Gives textures their version numbers and vets requested sizes.
 */
#include "engine/render/Texture.h"

#include <atomic>

#include "engine/Log.h"

namespace vorn {
namespace {
std::atomic<uint64_t> g_textureVersion{0};
}

Texture::Texture(const Texture& other)
    : name(other.name),
      filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      w(other.w),
      h(other.h) {
    // A copy takes a fresh version, so caches keyed by version treat it as a separate texture.
    Touch();
}

void Texture::Touch() {
    ver = ++g_textureVersion;
}

bool Texture::CheckSize(int& width, int& height, const char* what) {
    if (width >= 0 && height >= 0 && width <= MAX_SIZE && height <= MAX_SIZE) return true;
    Log::Error("{}: size {}x{} is outside 0..{}; making an empty texture", what, width, height,
               MAX_SIZE);
    // One bad side empties both: 9000x16 becomes 0x0, not 8192x16.
    width = 0;
    height = 0;
    return false;
}

}  // namespace vorn
