#pragma once
// Triangle mesh: per-vertex positions, normals, texture coordinates (and optional colours),
// and one index list per submesh. Submesh i is drawn with material slot i of its renderer.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace vorn {

struct Bounds {
    Vec3 min{0.f};
    Vec3 max{0.f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Color32> colors;  // empty: white

    static std::shared_ptr<Mesh> Create(std::string name = "") {
        auto m = std::make_shared<Mesh>();
        m->name = std::move(name);
        return m;
    }

    int subMeshCount() const { return int(submeshes.size()); }
    void SetSubMeshCount(int count);
    // Indices into vertices, three per triangle. False (nothing changed) when an index is out
    // of range or the count is not a multiple of three.
    bool SetTriangles(std::span<const uint32_t> indices, int submesh = 0);
    const std::vector<uint32_t>& GetTriangles(int submesh = 0) const;
    // Every submesh's indices in submesh order.
    std::vector<uint32_t> AllTriangles() const;
    size_t triangleCount() const;

    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return box; }

    // Vertex arrays agree in length and every index is in range.
    bool IsValid() const;

    // Bumped by the setters above; callers that edit the vectors directly call MarkChanged.
    uint64_t version() const { return ver; }
    void MarkChanged() { ++ver; }

private:
    std::vector<std::vector<uint32_t>> submeshes;
    Bounds box;
    uint64_t ver = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace vorn
