// Add-ons and small pieces: spoilers, scoop, plate, light bar, bed, mirrors, liveries.
#include <algorithm>
#include <cmath>

#include "content/art/CarMeshParts.h"
#include "content/art/CarMeshes.h"
#include "content/art/MeshBuilder.h"

namespace vorn::art {

using namespace carmesh;

std::shared_ptr<Mesh> CarMeshes::Spoiler(float span, bool tall) {
    MeshBuilder b;
    if (tall) {
        for (float side : {-1.f, 1.f})
            b.AddBox({side * span * 0.32f, 0.12f, -0.02f}, {0.04f, 0.24f, 0.1f});
        b.AddBox({0, 0.26f, -0.04f}, {span, 0.035f, 0.3f}, QuatFromEuler({-8.f, 0, 0}));
        for (float side : {-1.f, 1.f})
            b.AddBox({side * span * 0.5f, 0.27f, -0.04f}, {0.02f, 0.1f, 0.32f});
    } else {
        b.AddBox({0, 0.035f, -0.02f}, {span, 0.07f, 0.14f}, QuatFromEuler({-14.f, 0, 0}));
    }
    return b.Build(tall ? "SpoilerWing" : "SpoilerLip");
}

std::shared_ptr<Mesh> CarMeshes::HoodScoop(float width, float length) {
    MeshBuilder b;
    b.SetSubmesh(0);
    b.AddBox({0, 0.04f, 0}, {width, 0.08f, length});
    b.SetSubmesh(1);
    float h = 0.06f;
    Vec3 z(0, 0, length * 0.5f + 0.002f);
    b.AddQuad(z + Vec3(-width * 0.4f, 0.01f, 0), z + Vec3(width * 0.4f, 0.01f, 0),
              z + Vec3(width * 0.4f, 0.01f + h, 0), z + Vec3(-width * 0.4f, 0.01f + h, 0),
              {0, 0, 1});
    return b.Build("HoodScoop");
}

std::shared_ptr<Mesh> CarMeshes::Plate(float width, float height) {
    MeshBuilder b;
    // The face carries the texture; the edges and back map to its border.
    // Seen from in front (+z) the car's right, +x, is on the viewer's left: u runs towards -x.
    b.AddQuad({width * 0.5f, -height * 0.5f, 0.f}, {-width * 0.5f, -height * 0.5f, 0.f},
              {-width * 0.5f, height * 0.5f, 0.f}, {width * 0.5f, height * 0.5f, 0.f}, {0, 0, 1});
    const UvRect edge{0.01f, 0.01f, 0.02f, 0.02f};
    const float d = 0.012f;
    b.AddQuad({-width * 0.5f, -height * 0.5f, -d}, {-width * 0.5f, height * 0.5f, -d},
              {width * 0.5f, height * 0.5f, -d}, {width * 0.5f, -height * 0.5f, -d}, {0, 0, -1},
              edge);
    for (float sx : {-1.f, 1.f})
        b.AddQuad({sx * width * 0.5f, -height * 0.5f, -d}, {sx * width * 0.5f, -height * 0.5f, 0},
                  {sx * width * 0.5f, height * 0.5f, 0}, {sx * width * 0.5f, height * 0.5f, -d},
                  {sx, 0, 0}, edge);
    for (float sy : {-1.f, 1.f})
        b.AddQuad({-width * 0.5f, sy * height * 0.5f, -d}, {width * 0.5f, sy * height * 0.5f, -d},
                  {width * 0.5f, sy * height * 0.5f, 0}, {-width * 0.5f, sy * height * 0.5f, 0},
                  {0, sy, 0}, edge);
    return b.Build("Plate");
}

std::shared_ptr<Mesh> CarMeshes::LightBar(float width) {
    MeshBuilder b;
    b.SetSubmesh(0);
    b.AddBox({0, 0.03f, 0}, {width, 0.06f, 0.22f});
    for (float side : {-1.f, 1.f}) b.AddBox({side * width * 0.3f, -0.02f, 0}, {0.06f, 0.05f, 0.3f});
    b.SetSubmesh(1);
    b.AddBox({-width * 0.25f, 0.09f, 0}, {width * 0.46f, 0.07f, 0.18f});
    b.SetSubmesh(2);
    b.AddBox({width * 0.25f, 0.09f, 0}, {width * 0.46f, 0.07f, 0.18f});
    return b.Build("LightBar");
}

std::shared_ptr<Mesh> CarMeshes::BedWalls(const CarBodySpec& shape, float from, float to,
                                          float wallHeight) {
    MeshBuilder b;
    float z0 = ZAt(shape, from), z1 = ZAt(shape, to);
    float top = std::max(TopAt(shape, from), TopAt(shape, to));
    float hw = HalfWidthAt(shape, 0.5f * (from + to)) - 0.02f;
    const float t = 0.06f;
    b.SetSubmesh(0);
    for (float side : {-1.f, 1.f})
        b.AddBox({side * (hw - t * 0.5f), top + wallHeight * 0.5f, (z0 + z1) * 0.5f},
                 {t, wallHeight, z1 - z0});
    b.AddBox({0, top + wallHeight * 0.5f, z0 + t * 0.5f}, {hw * 2, wallHeight, t});
    b.AddBox({0, top + wallHeight * 0.5f, z1 - t * 0.5f}, {hw * 2, wallHeight, t});
    b.SetSubmesh(1);
    b.AddQuad({-hw + t, top + 0.01f, z0 + t}, {hw - t, top + 0.01f, z0 + t},
              {hw - t, top + 0.01f, z1 - t}, {-hw + t, top + 0.01f, z1 - t}, {0, 1, 0});
    // Ribs on the liner.
    for (int i = 1; i < 6; ++i) {
        float x = -hw + t + (2.f * (hw - t)) * float(i) / 6.f;
        b.AddBox({x, top + 0.02f, (z0 + z1) * 0.5f}, {0.04f, 0.02f, z1 - z0 - 2 * t});
    }
    return b.Build("BedWalls");
}

std::shared_ptr<Mesh> CarMeshes::Mirrors(const CarBodySpec& shape) {
    MeshBuilder b;
    Cabin cb = CabinCorners(shape);
    const float y = cb.bfr.y + 0.1f;
    const float z = cb.bfr.z - 0.1f;
    for (float side : {-1.f, 1.f}) {
        const float root = side * (cb.bfr.x + 0.01f);
        const float head = side * (cb.bfr.x + 0.2f);
        b.SetSubmesh(0);
        // Housing: a rounded wedge, wider at its back where the glass is.
        b.AddBox({head, y, z + 0.02f}, {0.18f, 0.11f, 0.08f});
        b.AddBox({head - side * 0.02f, y, z + 0.07f}, {0.12f, 0.08f, 0.04f});
        b.SetSubmesh(1);
        // Arm from the door to the housing.
        b.AddBox({(root + head) * 0.5f, y - 0.03f, z + 0.03f},
                 {std::abs(head - root), 0.03f, 0.05f});
        // The glass facing back.
        b.AddQuad({head - 0.08f, y - 0.045f, z - 0.0205f}, {head + 0.08f, y - 0.045f, z - 0.0205f},
                  {head + 0.08f, y + 0.045f, z - 0.0205f}, {head - 0.08f, y + 0.045f, z - 0.0205f},
                  {0, 0, -1});
    }
    return b.Build("Mirrors");
}

std::shared_ptr<Texture2D> CarMeshes::PaintBodyTexture(
    const Mesh& body, int size, const std::function<Color(const Vec3&, const Vec3&)>& shade) {
    size = std::clamp(size, 4, 2048);
    auto tex = Texture2D::Create(size, size, TextureFormat::RGBA32, true);
    tex->Fill(Color32(255, 255, 255, 255));
    if (!shade || body.uv.size() != body.vertices.size()) {
        tex->Apply();
        return tex;
    }
    Color32* px = tex->MutablePixels();
    auto tris = body.GetTriangles(0);
    const bool normals = body.normals.size() == body.vertices.size();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const uint32_t i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
        Vec2 a = body.uv[i0] * float(size), bb = body.uv[i1] * float(size),
             c = body.uv[i2] * float(size);
        float area = (bb.x - a.x) * (c.y - a.y) - (c.x - a.x) * (bb.y - a.y);
        if (std::abs(area) < 1e-9f) continue;
        // One texel of margin so filtering at the seams reads the right colour.
        int x0 = std::max(0, int(std::floor(std::min({a.x, bb.x, c.x}))) - 1);
        int x1 = std::min(size - 1, int(std::ceil(std::max({a.x, bb.x, c.x}))) + 1);
        int y0 = std::max(0, int(std::floor(std::min({a.y, bb.y, c.y}))) - 1);
        int y1 = std::min(size - 1, int(std::ceil(std::max({a.y, bb.y, c.y}))) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                float w0 = ((bb.x - p.x) * (c.y - p.y) - (c.x - p.x) * (bb.y - p.y)) / area;
                float w1 = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
                float w2 = 1.f - w0 - w1;
                const float e = -1.5f / float(size) * 40.f;
                if (w0 < e || w1 < e || w2 < e) continue;
                Vec3 pos = body.vertices[i0] * w0 + body.vertices[i1] * w1 + body.vertices[i2] * w2;
                Vec3 n = normals ? glm::normalize(body.normals[i0] * w0 + body.normals[i1] * w1 +
                                                  body.normals[i2] * w2 + Vec3(1e-6f))
                                 : Vec3(0, 1, 0);
                px[size_t(y) * size_t(size) + size_t(x)] = Color32(shade(pos, n));
            }
    }
    tex->Apply();
    return tex;
}

}  // namespace vorn::art
