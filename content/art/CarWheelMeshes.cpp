// Wheels: tyre, brake and the rim styles.
#include <algorithm>
#include <cmath>

#include "content/art/CarMeshParts.h"
#include "content/art/CarMeshes.h"
#include "content/art/MeshBuilder.h"

namespace vorn::art {

using namespace carmesh;

std::shared_ptr<Mesh> CarMeshes::Wheel(float radius, float width, RimStyle style) {
    MeshBuilder b;
    const int SEG = 28;
    const float hx = width * 0.5f;
    const float rimR = radius * 0.66f;
    // Tyre: a rounded profile turned about the axle, from the inner bead to the outer one.
    b.SetSubmesh(0);
    b.SetColor(Color::FromHex("#1B1B1D"));
    const std::vector<Vec2> profile = {
        {-hx + 0.01f, rimR * 1.02f},    {-hx - 0.006f, radius * 0.8f},
        {-hx + 0.012f, radius * 0.97f}, {-hx + 0.04f, radius},
        {-hx * 0.3f, radius},           {-hx * 0.2f, radius * 0.985f},
        {hx * 0.2f, radius * 0.985f},   {hx * 0.3f, radius},
        {hx - 0.04f, radius},           {hx - 0.012f, radius * 0.97f},
        {hx + 0.006f, radius * 0.8f},   {hx - 0.01f, rimR * 1.02f}};
    std::vector<std::vector<uint32_t>> rings;
    for (int i = 0; i <= SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        std::vector<uint32_t> ring;
        for (auto& p : profile)
            ring.push_back(b.AddVertex(Vec3(p.x, std::cos(a) * p.y, std::sin(a) * p.y),
                                       {float(i) / SEG, 0.f}));
        rings.push_back(std::move(ring));
    }
    for (int i = 0; i < SEG; ++i)
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            auto &r0 = rings[size_t(i)], &r1 = rings[size_t(i) + 1];
            float a = (float(i) + 0.5f) / SEG * 2.f * PI;
            Vec2 mid = (profile[k] + profile[k + 1]) * 0.5f;
            Vec2 e = profile[k + 1] - profile[k];
            Vec2 n2(e.y, -e.x);
            if (n2.y * mid.y < 0 || (std::abs(n2.y) < 1e-6f && n2.x * mid.x < 0)) n2 = -n2;
            Vec3 hint(n2.x, std::cos(a) * n2.y, std::sin(a) * n2.y);
            b.AddTriangle(r0[k], r0[k + 1], r1[k + 1], hint);
            b.AddTriangle(r0[k], r1[k + 1], r1[k], hint);
        }
    // Brake disc and calliper behind the rim, seen between the spokes.
    std::vector<Vec2> disc;
    for (int i = 0; i < SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        disc.emplace_back(std::cos(a) * rimR * 0.8f, std::sin(a) * rimR * 0.8f);
    }
    b.SetColor(Color::FromHex("#6E6F72"));
    b.AddFanX(-0.02f, disc, true);
    b.SetColor(Color::FromHex("#8C2B26"));
    b.AddBox({-0.005f, rimR * 0.62f, -rimR * 0.3f}, {0.04f, rimR * 0.3f, rimR * 0.5f},
             QuatFromEuler({-25.f, 0, 0}));
    // Inner face closed, dark.
    b.SetColor(Color::FromHex("#0E0E10"));
    std::vector<Vec2> bead;
    for (int i = 0; i < SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        bead.emplace_back(std::cos(a) * rimR * 1.03f, std::sin(a) * rimR * 1.03f);
    }
    b.AddFanX(-hx + 0.012f, bead, false);

    // Rim: lip, barrel, a deep dish and the spokes of its style, hub and nuts.
    b.SetSubmesh(1);
    b.SetColor(Color::White());
    const float face = hx - 0.008f;
    std::vector<Vec2> lipO, lipI;
    for (int i = 0; i <= SEG; ++i) {
        float a = float(i) / SEG * 2.f * PI;
        lipO.emplace_back(std::cos(a), std::sin(a));
    }
    for (int i = 0; i < SEG; ++i) {
        Vec2 c0 = lipO[size_t(i)], c1 = lipO[size_t(i) + 1];
        b.AddQuad(Vec3(face, c0 * rimR * 1.03f), Vec3(face, c1 * rimR * 1.03f),
                  Vec3(face, c1 * rimR * 0.9f), Vec3(face, c0 * rimR * 0.9f), {1, 0, 0});
        Vec3 inward = -glm::normalize(Vec3(0, c0.x + c1.x, c0.y + c1.y));
        b.SetColor(Color::FromHex("#8A8C90"));
        b.AddQuad(Vec3(face, c0 * rimR * 0.9f), Vec3(face, c1 * rimR * 0.9f),
                  Vec3(-hx + 0.03f, c1 * rimR * 0.9f), Vec3(-hx + 0.03f, c0 * rimR * 0.9f), inward);
        b.SetColor(Color::White());
    }
    const float dish = face - 0.05f;
    // A spoke from the hub out to the barrel, its outer end set back by the dish's depth.
    auto spoke = [&](float angleDeg, float w, float inner, float outer, float depthIn,
                     float depthOut) {
        float a = angleDeg * PI / 180.f;
        Vec3 radial(0.f, std::cos(a), std::sin(a));
        Vec3 p0 = Vec3(depthIn, 0.f, 0.f) + radial * inner;
        Vec3 p1 = Vec3(depthOut, 0.f, 0.f) + radial * outer;
        Vec3 along = glm::normalize(p1 - p0);
        Vec3 across = glm::normalize(glm::cross(Vec3(1, 0, 0), radial));
        Vec3 normal = glm::cross(along, across);
        // Box axes: x through the spoke's thickness, y along it, z across it.
        glm::mat3 basis(normal, along, across);
        b.AddBox((p0 + p1) * 0.5f, {0.022f, glm::length(p1 - p0), w}, glm::quat_cast(basis));
    };
    // A flat disc facing out, centred off the axle.
    auto fanAt = [&](float x, Vec2 centre, float r, int n) {
        Vec3 nrm(1, 0, 0);
        uint32_t c = b.AddVertex(Vec3(x, centre), {0.5f, 0.5f}, nrm);
        std::vector<uint32_t> ring;
        for (int i = 0; i < n; ++i) {
            float t = float(i) / float(n) * 2.f * PI;
            ring.push_back(b.AddVertex(Vec3(x, centre + Vec2(std::cos(t), std::sin(t)) * r),
                                       {0.5f, 0.5f}, nrm));
        }
        for (int i = 0; i < n; ++i)
            b.AddTriangle(c, ring[size_t(i)], ring[size_t((i + 1) % n)], nrm);
    };
    const float hubR = rimR * 0.24f;
    switch (style) {
        case RimStyle::Steel: {
            // Pressed steel: a flat disc with round vents and a domed cap.
            b.SetColor(Color::FromHex("#B4B7BB"));
            std::vector<Vec2> plate;
            for (int i = 0; i < SEG; ++i) plate.push_back(lipO[size_t(i)] * rimR * 0.9f);
            b.AddFanX(dish + 0.03f, plate, true);
            b.SetColor(Color::FromHex("#1A1A1C"));
            for (int k = 0; k < 8; ++k) {
                float a = (float(k) + 0.5f) / 8.f * 2.f * PI;
                fanAt(dish + 0.032f, Vec2(std::cos(a), std::sin(a)) * rimR * 0.6f, rimR * 0.11f,
                      10);
            }
            b.SetColor(Color::White());
            break;
        }
        case RimStyle::Spokes:
            for (int k = 0; k < 5; ++k)
                spoke(72.f * float(k), rimR * 0.2f, hubR, rimR * 0.92f, face - 0.005f,
                      face - 0.03f);
            break;
        case RimStyle::Twin:
            for (int k = 0; k < 5; ++k)
                for (float off : {-7.f, 7.f})
                    spoke(72.f * float(k) + off, rimR * 0.09f, hubR, rimR * 0.92f, face - 0.004f,
                          face - 0.035f);
            break;
        case RimStyle::Mesh:
            for (int k = 0; k < 10; ++k) {
                spoke(36.f * float(k) + 12.f, rimR * 0.06f, hubR, rimR * 0.92f, face - 0.01f,
                      face - 0.02f);
                spoke(36.f * float(k) - 12.f, rimR * 0.06f, hubR, rimR * 0.92f, face - 0.014f,
                      face - 0.024f);
            }
            break;
        case RimStyle::Six:
            for (int k = 0; k < 6; ++k)
                spoke(60.f * float(k), rimR * 0.26f, hubR, rimR * 0.92f, face - 0.01f,
                      face - 0.012f);
            break;
        case RimStyle::Blade:
            // Seven thin spokes swept round like a fan's blades: each one a run of short
            // segments turning as it goes out.
            for (int k = 0; k < 7; ++k)
                for (int seg = 0; seg < 3; ++seg) {
                    const float r0 = hubR + (rimR * 0.92f - hubR) * float(seg) / 3.f;
                    const float r1 = hubR + (rimR * 0.92f - hubR) * float(seg + 1) / 3.f;
                    spoke(360.f / 7.f * float(k) + 9.f * float(seg), rimR * 0.075f, r0, r1,
                          face - 0.004f - 0.008f * float(seg), face - 0.012f - 0.008f * float(seg));
                }
            break;
        case RimStyle::Star:
            // Five pairs meeting at the hub and parting towards the lip: a star.
            for (int k = 0; k < 5; ++k)
                for (float off : {-11.f, 11.f}) {
                    spoke(72.f * float(k), rimR * 0.12f, hubR, rimR * 0.5f, face - 0.004f,
                          face - 0.012f);
                    spoke(72.f * float(k) + off, rimR * 0.1f, rimR * 0.48f, rimR * 0.92f,
                          face - 0.012f, face - 0.026f);
                }
            break;
        case RimStyle::DeepDish:
            // A wide polished lip and short spokes set far back in the barrel.
            b.SetColor(Color::FromHex("#E6E8EB"));
            for (int i = 0; i < SEG; ++i) {
                Vec2 c0 = lipO[size_t(i)], c1 = lipO[size_t(i) + 1];
                b.AddQuad(Vec3(face + 0.002f, c0 * rimR * 0.9f),
                          Vec3(face + 0.002f, c1 * rimR * 0.9f),
                          Vec3(face + 0.002f, c1 * rimR * 0.72f),
                          Vec3(face + 0.002f, c0 * rimR * 0.72f), {1, 0, 0});
            }
            b.SetColor(Color::White());
            for (int k = 0; k < 8; ++k)
                spoke(45.f * float(k), rimR * 0.14f, hubR, rimR * 0.74f, dish + 0.03f,
                      dish + 0.012f);
            break;
        case RimStyle::Turbine:
        default:
            for (int k = 0; k < 12; ++k)
                spoke(30.f * float(k), rimR * 0.1f, hubR * 1.4f, rimR * 0.92f, face - 0.006f,
                      face - 0.03f);
            break;
    }
    // Dark dish behind the spokes.
    b.SetColor(Color::FromHex("#3C3E42"));
    {
        std::vector<Vec2> back;
        for (int i = 0; i < SEG; ++i) back.push_back(lipO[size_t(i)] * rimR * 0.9f);
        b.AddFanX(dish, back, true);
    }
    b.SetColor(Color::White());
    b.AddCylinderX(dish, face + 0.004f, hubR, 14, true);
    b.SetColor(Color::FromHex("#9A9DA2"));
    for (int k = 0; k < 5; ++k) {
        float a = float(k) / 5.f * 2.f * PI;
        Vec3 at(face + 0.01f, std::cos(a) * hubR * 0.62f, std::sin(a) * hubR * 0.62f);
        b.AddBox(at, {0.012f, hubR * 0.22f, hubR * 0.22f});
    }
    return b.Build("Wheel");
}

}  // namespace vorn::art
