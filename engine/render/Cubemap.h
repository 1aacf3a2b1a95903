#pragma once
// An environment cube map kept in memory: six square faces of RGBA pixels, painted by code
// from a function of direction. Shaders read it through Reflection(r, gloss); a rough surface
// reads a blurrier mip level.
//
// Faces are in the order +X, -X, +Y, -Y, +Z, -Z, each row-major from its first texel, laid out
// the way GL samples cube maps, so a backend uploads them as they are.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace vorn {

class Cubemap : public Texture {
public:
    static constexpr int FACES = 6;
    static constexpr int MAX_FACE_SIZE = 1024;

    // A face size outside 1..MAX_FACE_SIZE is logged and clamped.
    explicit Cubemap(int faceSize);

    // Every texel takes radiance(direction) for the unit direction through its centre.
    static std::shared_ptr<Cubemap> Paint(int faceSize,
                                          const std::function<Color(const Vec3&)>& radiance);
    // Plain sky over ground: zenith, horizon and ground colours with a soft horizon line.
    static std::shared_ptr<Cubemap> Sky(const Color& zenith, const Color& horizon,
                                        const Color& ground, int faceSize = 32);

    int faceSize() const { return width(); }
    // The unit direction through texel (x, y) of a face.
    static Vec3 Direction(int face, float x, float y, int faceSize);
    std::span<const Color32> Face(int face) const;
    // Nearest texel in a direction (tests and tools; shaders filter).
    Color32 Sample(const Vec3& direction) const;
    void SetTexel(int face, int x, int y, Color32 c);

private:
    std::array<std::vector<Color32>, FACES> faces;
};

}  // namespace vorn
