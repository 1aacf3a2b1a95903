#pragma once
// Base of every texture a material can hold (plain 2D textures, render textures).
//
// version() changes on every change of the pixels or the size. The values come from one
// process-wide counter, so two textures never share a version: a cache keyed by version alone
// cannot confuse a texture with one made later at the same address.
#include <cstdint>
#include <string>

namespace vorn {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture {
public:
    // Largest side any texture may have; bigger requests make an empty texture and log an error.
    static constexpr int MAX_SIZE = 8192;

    Texture() { Touch(); }
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() = default;

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return w; }
    int height() const { return h; }
    uint64_t version() const { return ver; }

protected:
    // Marks the contents changed.
    void Touch();
    // Clamps a requested size to 0..MAX_SIZE (logs when it had to).
    static bool CheckSize(int& width, int& height, const char* what);

    int w = 0;
    int h = 0;

private:
    uint64_t ver = 0;
};

}  // namespace vorn
