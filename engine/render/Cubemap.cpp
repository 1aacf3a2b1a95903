/*
 * Stores six square faces of texels and converts between a direction and a texel both ways.
 * Direction maps a texel centre to a unit vector, and Sample does the inverse by picking the face
 * of the largest axis; the two sign tables must stay in step. Paint fills a cube by calling a
 * function for each texel's direction, and Sky is Paint with a vertical gradient.
 */
#include "engine/render/Cubemap.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace vorn {

Cubemap::Cubemap(int faceSize) {
    if (faceSize < 1 || faceSize > MAX_FACE_SIZE) {
        Log::Error("Cube map face size {} is outside 1..{}; using {}", faceSize, MAX_FACE_SIZE,
                   std::clamp(faceSize, 1, MAX_FACE_SIZE));
        faceSize = std::clamp(faceSize, 1, MAX_FACE_SIZE);
    }
    w = h = faceSize;
    for (auto& f : faces) f.assign(size_t(faceSize) * size_t(faceSize), Color32{0, 0, 0, 255});
    Touch();
}

Vec3 Cubemap::Direction(int face, float x, float y, int size) {
    // Moves to the texel centre and scales to -1..1: with size 2, texel 0 gives -0.5 and texel 1
    // gives 0.5.
    const float s = 2.f * (x + 0.5f) / float(size) - 1.f;
    const float t = 2.f * (y + 0.5f) / float(size) - 1.f;
    Vec3 d;
    switch (face) {
        case 0:
            d = {1.f, -t, -s};
            break;
        case 1:
            d = {-1.f, -t, s};
            break;
        case 2:
            d = {s, 1.f, t};
            break;
        case 3:
            d = {s, -1.f, -t};
            break;
        case 4:
            d = {s, -t, 1.f};
            break;
        default:
            d = {-s, -t, -1.f};
            break;
    }
    return glm::normalize(d);
}

std::span<const Color32> Cubemap::Face(int face) const {
    if (face < 0 || face >= FACES) return {};
    return faces[size_t(face)];
}

void Cubemap::SetTexel(int face, int x, int y, Color32 c) {
    const int n = faceSize();
    if (face < 0 || face >= FACES || x < 0 || y < 0 || x >= n || y >= n) return;
    faces[size_t(face)][size_t(y) * size_t(n) + size_t(x)] = c;
    Touch();
}

Color32 Cubemap::Sample(const Vec3& dir) const {
    const Vec3 a = glm::abs(dir);
    int face;
    float sc, tc, ma;
    // The largest component decides the face. On a tie x wins over y and y over z, so a direction
    // along an edge or corner still gets one definite face.
    if (a.x >= a.y && a.x >= a.z) {
        face = dir.x >= 0.f ? 0 : 1;
        ma = a.x;
        sc = dir.x >= 0.f ? -dir.z : dir.z;
        tc = -dir.y;
    } else if (a.y >= a.z) {
        face = dir.y >= 0.f ? 2 : 3;
        ma = a.y;
        sc = dir.x;
        tc = dir.y >= 0.f ? dir.z : -dir.z;
    } else {
        face = dir.z >= 0.f ? 4 : 5;
        ma = a.z;
        sc = dir.z >= 0.f ? dir.x : -dir.x;
        tc = -dir.y;
    }
    // Only a zero vector has no largest component; it would divide by zero below.
    if (ma <= 0.f) return Color32{0, 0, 0, 255};
    const int n = faceSize();
    auto texel = [&](float c) {
        // Takes -1..1 to a texel index. The clamp matters at the far edge, where c / ma is 1 and
        // the product is n, one past the last texel.
        return std::clamp(int(std::floor((c / ma + 1.f) * 0.5f * float(n))), 0, n - 1);
    };
    return faces[size_t(face)][size_t(texel(tc)) * size_t(n) + size_t(texel(sc))];
}

std::shared_ptr<Cubemap> Cubemap::Paint(int faceSize,
                                        const std::function<Color(const Vec3&)>& radiance) {
    auto cube = std::make_shared<Cubemap>(faceSize);
    const int n = cube->faceSize();
    for (int f = 0; f < FACES; ++f)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                Color c = radiance ? radiance(Direction(f, float(x), float(y), n)) : Color::Black();
                c.a = 1.f;
                // Writes the face directly instead of through SetTexel, so the cube is touched
                // once at the end and not for every texel.
                cube->faces[size_t(f)][size_t(y) * size_t(n) + size_t(x)] = Color32(c);
            }
    cube->Touch();
    return cube;
}

std::shared_ptr<Cubemap> Cubemap::Sky(const Color& zenith, const Color& horizon,
                                      const Color& ground, int faceSize) {
    return Paint(faceSize, [&](const Vec3& d) {
        // The square root makes the colour leave the horizon quickly: at d.y = 0.25 it is already
        // halfway to the zenith.
        if (d.y >= 0.f) return Color::Lerp(horizon, zenith, std::sqrt(d.y));
        // Below the horizon the ground colour is reached in full at d.y = -1/6.
        return Color::Lerp(horizon, ground, std::clamp(-d.y * 6.f, 0.f, 1.f));
    });
}

}  // namespace vorn
