/*
 * Edits and checks the index lists of a mesh and derives normals and bounds from its vertices.
 * SetTriangles checks indices against the current vertices, so the vertices have to be filled in
 * first. The vertex arrays are public and can change later, and IsValid repeats the checks over
 * the whole mesh.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace vorn {

void Mesh::SetSubMeshCount(int count) {
    // Shrinking drops the index lists past the new count, growing adds empty ones, and a negative
    // count is taken as 0.
    submeshes.resize(size_t(std::max(count, 0)));
    MarkChanged();
}

bool Mesh::SetTriangles(std::span<const uint32_t> indices, int submesh) {
    if (submesh < 0 || indices.size() % 3 != 0) return false;
    // All indices are checked before anything is resized or assigned, so a refused call leaves the
    // old triangles in place.
    for (uint32_t i : indices)
        if (i >= vertices.size()) return false;
    if (size_t(submesh) >= submeshes.size()) submeshes.resize(size_t(submesh) + 1);
    submeshes[size_t(submesh)].assign(indices.begin(), indices.end());
    MarkChanged();
    return true;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int submesh) const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<uint32_t> empty;
    if (submesh < 0 || size_t(submesh) >= submeshes.size()) return empty;
    return submeshes[size_t(submesh)];
}

std::vector<uint32_t> Mesh::AllTriangles() const {
    std::vector<uint32_t> out;
    for (auto& s : submeshes) out.insert(out.end(), s.begin(), s.end());
    return out;
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (auto& s : submeshes) n += s.size() / 3;
    return n;
}

void Mesh::RecalculateNormals() {
    // Starts from zero because each triangle adds to its three corners. Indices are not checked
    // here, so vertices must not have shrunk since SetTriangles.
    normals.assign(vertices.size(), Vec3(0.f));
    for (auto& s : submeshes) {
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vec3& a = vertices[s[t]];
            const Vec3& b = vertices[s[t + 1]];
            const Vec3& c = vertices[s[t + 2]];
            Vec3 n = glm::cross(b - a, c - a);  // length = twice the area: area weighting
            normals[s[t]] += n;
            normals[s[t + 1]] += n;
            normals[s[t + 2]] += n;
        }
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        // A vertex in no triangle, or only in ones without area, has no direction to normalise and
        // gets straight up.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        box = {};
        return;
    }
    // Starts from a real vertex; starting from zero would stretch the box to the origin for a mesh
    // that lies away from it.
    box.min = box.max = vertices[0];
    for (auto& v : vertices) {
        box.min = glm::min(box.min, v);
        box.max = glm::max(box.max, v);
    }
}

bool Mesh::IsValid() const {
    if (!normals.empty() && normals.size() != vertices.size()) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    if (!colors.empty() && colors.size() != vertices.size()) return false;
    for (auto& s : submeshes) {
        if (s.size() % 3) return false;
        for (uint32_t i : s)
            if (i >= vertices.size()) return false;
    }
    return true;
}

}  // namespace vorn
