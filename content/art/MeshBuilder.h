#pragma once
// Collects triangles for meshes made by code. Faces are given with the direction they should
// face; the builder winds them so their normals point that way.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Mesh.h"

namespace vorn::art {

// A rectangle of the texture (0..1) that a face or a part is mapped into.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Vec2 At(float s, float t) const { return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * t}; }
};

class MeshBuilder {
public:
    // Subsequent faces go into this submesh.
    void SetSubmesh(int index);
    // Subsequent vertices carry this colour (the lit shaders multiply it into the material's
    // colour), so one material can draw a mesh of many colours. A mesh that never sets one has
    // no colour array.
    void SetColor(const Color& color);

    uint32_t AddVertex(const Vec3& position, const Vec2& uv, const Vec3& normal = Vec3(0.f));
    // A triangle of existing vertices, wound to face `outward` (zero: as given).
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward = Vec3(0.f));
    // A flat quad p0 p1 p2 p3 (in order around its edge) with its own vertices.
    void AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                 const Vec3& outward, const UvRect& uv = {});
    // An axis-aligned box; every face maps the whole uv rect.
    void AddBox(const Vec3& center, const Vec3& size, const UvRect& uv = {});
    // A box turned by `rotation` around its centre.
    void AddBox(const Vec3& center, const Vec3& size, const Quat& rotation, const UvRect& uv = {});
    // A cylinder along the x axis from x0 to x1; caps optional.
    void AddCylinderX(float x0, float x1, float radius, int segments, bool caps,
                      const UvRect& uv = {});
    // A flat polygon in the plane x = x0 facing +x (or -x), star-shaped around its centre.
    void AddFanX(float x0, const std::vector<Vec2>& outlineYZ, bool facePositive,
                 const UvRect& uv = {});

    // Normals: faces given flat get flat normals; vertices shared by several triangles are
    // smoothed (area weighted).
    std::shared_ptr<Mesh> Build(std::string name);

    size_t vertexCount() const { return positions.size(); }

private:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color32> colors;
    Color32 currentColor{255, 255, 255, 255};
    bool colored = false;
    std::vector<std::vector<uint32_t>> submeshes{1};
    int current = 0;
};

}  // namespace vorn::art
