/*
 * Collects vertices, triangles and colours in plain arrays and turns them into a Mesh at the end.
 * Boxes are made of quads, and quads, cylinders and fans all go through AddVertex for their points
 * and AddTriangle for their winding. The selected submesh and colour are sticky state: they apply
 * to geometry added afterwards, so set them before adding a shape. Vertices are shared by all
 * submeshes, which hold only index lists. Build reads the arrays without clearing them, so
 * geometry added later joins what is already there.
 */
#include "content/art/MeshBuilder.h"

#include <cmath>

namespace vorn::art {

// Selecting index 3 when one submesh exists grows the list to four; the skipped ones stay as empty
// slots and still count in Build. Negative indices select submesh 0.
void MeshBuilder::SetSubmesh(int index) {
    if (index < 0) index = 0;
    if (size_t(index) >= submeshes.size()) submeshes.resize(size_t(index) + 1);
    current = index;
}

void MeshBuilder::SetColor(const Color& color) {
    currentColor = Color32(color);
    colored = true;
}

// The four arrays must grow together, since the returned index addresses all of them. A zero
// normal asks Build to compute a smooth one.
uint32_t MeshBuilder::AddVertex(const Vec3& position, const Vec2& uv, const Vec3& normal) {
    positions.push_back(position);
    colors.push_back(currentColor);
    uvs.push_back(uv);
    normals.push_back(normal);
    return uint32_t(positions.size() - 1);
}

// Callers need not care about winding: if the cross product of the edges points against outward,
// two corners are swapped. A zero outward keeps the given order.
void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
    Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    if (glm::dot(outward, outward) > 0.f && glm::dot(n, outward) < 0.f) std::swap(b, c);
    auto& tris = submeshes[size_t(current)];
    tris.insert(tris.end(), {a, b, c});
}

// Corners must run around the edge, as the quad is split along p0-p2. Outward must not be zero
// because it is normalized. The four vertices are the quad's own, which keeps its shading flat.
void MeshBuilder::AddQuad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                          const Vec3& outward, const UvRect& uv) {
    Vec3 n = glm::normalize(outward);
    uint32_t a = AddVertex(p0, uv.At(0, 0), n);
    uint32_t b = AddVertex(p1, uv.At(1, 0), n);
    uint32_t c = AddVertex(p2, uv.At(1, 1), n);
    uint32_t d = AddVertex(p3, uv.At(0, 1), n);
    AddTriangle(a, b, c, outward);
    AddTriangle(a, c, d, outward);
}

void MeshBuilder::AddBox(const Vec3& center, const Vec3& size, const UvRect& uv) {
    AddBox(center, size, QuatIdentity(), uv);
}

void MeshBuilder::AddBox(const Vec3& center, const Vec3& size, const Quat& rotation,
                         const UvRect& uv) {
    Vec3 h = size * 0.5f;
    // Takes corner signs: with size (2, 4, 6), P(1, -1, 1) is center plus the rotated offset (1,
    // -2, 3).
    auto P = [&](float x, float y, float z) {
        return center + rotation * Vec3(x * h.x, y * h.y, z * h.z);
    };
    auto D = [&](float x, float y, float z) { return rotation * Vec3(x, y, z); };
    AddQuad(P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1), D(1, 0, 0), uv);
    AddQuad(P(-1, -1, 1), P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), D(-1, 0, 0), uv);
    AddQuad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), D(0, 1, 0), uv);
    AddQuad(P(-1, -1, 1), P(1, -1, 1), P(1, -1, -1), P(-1, -1, -1), D(0, -1, 0), uv);
    AddQuad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), D(0, 0, 1), uv);
    AddQuad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), D(0, 0, -1), uv);
}

void MeshBuilder::AddCylinderX(float x0, float x1, float radius, int segments, bool caps,
                               const UvRect& uv) {
    std::vector<uint32_t> a, b;
    // Runs one step past the last segment, so the seam has two vertices at the same place, with t
    // = 0 and t = 1; sharing one would squeeze the whole texture backwards into the last segment.
    for (int i = 0; i <= segments; ++i) {
        float t = float(i) / float(segments);
        float ang = t * 6.2831853f;
        Vec3 n(0.f, std::cos(ang), std::sin(ang));
        a.push_back(AddVertex(Vec3(x0, 0, 0) + n * radius, uv.At(t, 0), n));
        b.push_back(AddVertex(Vec3(x1, 0, 0) + n * radius, uv.At(t, 1), n));
    }
    for (int i = 0; i < segments; ++i) {
        // Subtracting x0 twice, once per summed point, leaves the radial direction halfway between
        // the two edges.
        Vec3 mid = glm::normalize(positions[a[size_t(i)]] + positions[a[size_t(i) + 1]] -
                                  Vec3(2 * x0, 0, 0));
        AddTriangle(a[size_t(i)], a[size_t(i) + 1], b[size_t(i) + 1], mid);
        AddTriangle(a[size_t(i)], b[size_t(i) + 1], b[size_t(i)], mid);
    }
    if (caps) {
        std::vector<Vec2> ring;
        for (int i = 0; i < segments; ++i) {
            float ang = float(i) / float(segments) * 6.2831853f;
            ring.emplace_back(std::cos(ang) * radius, std::sin(ang) * radius);
        }
        // Max and min make the caps face away from each other even when x0 is greater than x1.
        // Their separate vertices keep the rim a hard edge.
        AddFanX(std::max(x0, x1), ring, true, uv);
        AddFanX(std::min(x0, x1), ring, false, uv);
    }
}

// Outline points are (y, z) pairs. The fan starts on the X axis, so the outline should go around
// it with every edge visible from there.
void MeshBuilder::AddFanX(float x0, const std::vector<Vec2>& outline, bool facePositive,
                          const UvRect& uv) {
    if (outline.size() < 3) return;
    Vec3 n(facePositive ? 1.f : -1.f, 0, 0);
    // The tiny start value prevents division by zero when all points lie on the axis. With extent
    // 0.5, a coordinate of -0.5 maps to 0 and 0.5 to 1.
    float extent = 1e-6f;
    for (auto& p : outline) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
    auto uvOf = [&](Vec2 p) {
        return uv.At(0.5f + 0.5f * p.x / extent, 0.5f + 0.5f * p.y / extent);
    };
    uint32_t c = AddVertex(Vec3(x0, 0, 0), uvOf({0, 0}), n);
    std::vector<uint32_t> ring;
    for (auto& p : outline) ring.push_back(AddVertex(Vec3(x0, p.x, p.y), uvOf(p), n));
    for (size_t i = 0; i < ring.size(); ++i)
        AddTriangle(c, ring[i], ring[(i + 1) % ring.size()], n);
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) {
    auto mesh = Mesh::Create(std::move(name));
    mesh->vertices = positions;
    mesh->uv = uvs;
    if (colored) mesh->colors = colors;
    // Vertices without a given normal take the smoothed normal of their triangles.
    std::vector<Vec3> smooth(positions.size(), Vec3(0.f));
    for (auto& tris : submeshes) {
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            Vec3 n = glm::cross(positions[tris[t + 1]] - positions[tris[t]],
                                positions[tris[t + 2]] - positions[tris[t]]);
            // The cross product is left unnormalized, so larger triangles weigh more in the shared
            // normal.
            for (int k = 0; k < 3; ++k) smooth[tris[t + size_t(k)]] += n;
        }
    }
    mesh->normals.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        Vec3 n = glm::dot(normals[i], normals[i]) > 0.f ? normals[i] : smooth[i];
        float len = glm::length(n);
        // Unused vertices and those with only degenerate triangles have no direction to normalize,
        // so they get straight up instead of NaN.
        mesh->normals[i] = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
    mesh->SetSubMeshCount(int(submeshes.size()));
    for (size_t s = 0; s < submeshes.size(); ++s) mesh->SetTriangles(submeshes[s], int(s));
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace vorn::art
