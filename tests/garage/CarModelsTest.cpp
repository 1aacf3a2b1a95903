// The catalogue's car models as a player sees them: each its own shape, tyres sitting in arches,
// spoked rims, plates that show their text, body shading smooth on curves and crisp on edges,
// police markings that survive a change of paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/cars/CarTemplates.h"
#include "app/cars/PlateText.h"
#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarNumber.h"
#include "garage/CarTuningController.h"
#include "support/EngineFixture.h"

namespace vorn::testing {
namespace {

const std::vector<std::string> kCars = {"sedan", "hatchback", "pickup", "coupe", "police", "van"};

class CarModels : public EngineFixture {
protected:
    Node* Make(const std::string& id) {
        auto model = CarTemplates::Build(id, false);
        EXPECT_TRUE(model) << id;
        if (!model) return nullptr;
        return Node::Instantiate(*model, Vec3(0.f), QuatIdentity());
    }
    static std::shared_ptr<Mesh> MeshOf(Node* car, const char* part) {
        Node* n = car ? car->Find(part) : nullptr;
        auto* r = n ? n->GetComponent<MeshRenderer>() : nullptr;
        return r ? r->mesh : nullptr;
    }
};

// The side view of a car: the highest point of its body and cabin in slices along its length,
// plus its length and width.
std::vector<float> Silhouette(const Mesh& body) {
    constexpr int SLICES = 24;
    Bounds b = body.bounds();
    std::vector<float> top(SLICES, 0.f);
    for (const Vec3& v : body.vertices) {
        int i = std::clamp(int((v.z - b.min.z) / (b.max.z - b.min.z) * SLICES), 0, SLICES - 1);
        top[size_t(i)] = std::max(top[size_t(i)], v.y);
    }
    top.push_back(b.max.z - b.min.z);
    top.push_back(b.max.x - b.min.x);
    return top;
}

TEST_F(CarModels, EveryCarHasItsOwnSilhouette) {
    std::map<std::string, std::vector<float>> shapes;
    for (const auto& id : kCars) {
        auto body = MeshOf(Make(id), "Body");
        ASSERT_NE(body, nullptr) << id;
        shapes[id] = Silhouette(*body);
    }
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b) {
            float diff = 0.f;
            for (size_t i = 0; i < a->second.size(); ++i)
                diff += std::abs(a->second[i] - b->second[i]);
            // Summed over 26 figures in metres: 0.8 is a visibly different outline.
            EXPECT_GT(diff, 0.8f) << a->first << " and " << b->first << " look alike";
        }
}

// Wheels sit in their arches: nothing of the painted body is inside a tyre, and the body's
// edge over each wheel runs close above the tyre (an arch, not a flat sill high above it or
// cutting through it).
TEST_F(CarModels, TyresSitInWheelArches) {
    for (const auto& id : kCars) {
        SCOPED_TRACE(id);
        Node* car = Make(id);
        auto body = MeshOf(car, "Body");
        ASSERT_NE(body, nullptr);
        Node* wheels = car->Find("Wheels");
        ASSERT_NE(wheels, nullptr);
        int checked = 0;
        for (const auto& set : wheels->Children()) {
            if (!set->activeSelf()) continue;
            for (const auto& wheel : set->Children()) {
                auto tyre = wheel->GetComponent<MeshRenderer>()->mesh;
                const Bounds tb = tyre->bounds();
                const float radius = tb.max.y;
                const float halfWidth = 0.5f * (tb.max.x - tb.min.x);
                const Vec3 c = wheel->localPosition;
                float lowestOver = 1e9f;
                for (uint32_t i : body->GetTriangles(0)) {
                    const Vec3& v = body->vertices[i];
                    const float dx = std::abs(v.x - c.x);
                    const float r = glm::length(Vec2(v.y - c.y, v.z - c.z));
                    EXPECT_FALSE(dx < halfWidth * 0.8f && r < radius * 0.97f)
                        << "paint inside the tyre at " << v.x << "," << v.y << "," << v.z;
                    // The body's lowest painted edge straight over the tyre's tread.
                    if (std::abs(v.z - c.z) < radius * 0.3f && dx < halfWidth && v.y > c.y)
                        lowestOver = std::min(lowestOver, v.y);
                }
                EXPECT_GT(lowestOver, c.y + radius);
                EXPECT_LT(lowestOver, c.y + radius + 0.15f) << "no arch over " << wheel->name;
                ++checked;
            }
        }
        EXPECT_EQ(checked, 4);
    }
}

// Rims are more than flat discs: the shown set of every car has depth (spokes in front of a
// dish), and the cars do not all share one design.
TEST_F(CarModels, RimsHaveSpokesAndDifferBetweenCars) {
    std::set<size_t> designs;
    for (const auto& id : kCars) {
        SCOPED_TRACE(id);
        Node* wheels = Make(id)->Find("Wheels");
        ASSERT_NE(wheels, nullptr);
        Node* shown = nullptr;
        for (const auto& set : wheels->Children())
            if (set->activeSelf()) shown = set.get();
        ASSERT_NE(shown, nullptr);
        auto mesh = shown->Children().front()->GetComponent<MeshRenderer>()->mesh;
        auto rim = mesh->GetTriangles(1);
        ASSERT_FALSE(rim.empty());
        float x0 = 1e9f, x1 = -1e9f;
        for (uint32_t i : rim) {
            x0 = std::min(x0, mesh->vertices[i].x);
            x1 = std::max(x1, mesh->vertices[i].x);
        }
        EXPECT_GT(x1 - x0, 0.04f);
        designs.insert(rim.size());
    }
    EXPECT_GE(designs.size(), 4u);
}

// Smooth where curved, crisp on edges: every vertex normal stays within 37 degrees of its
// triangle (a corner smoothed across would put it 45 degrees off both faces), and most of the
// shell's vertices are shared by faces that meet at an angle (a flat-shaded shell has none).
TEST_F(CarModels, BodyNormalsAreSmoothOnCurvesAndSharpOnEdges) {
    for (const auto& id : kCars) {
        SCOPED_TRACE(id);
        auto body = MeshOf(Make(id), "Body");
        ASSERT_NE(body, nullptr);
        int bent = 0, smoothed = 0, total = 0;
        for (int sub = 0; sub < 2; ++sub) {
            auto tris = body->GetTriangles(sub);
            for (size_t t = 0; t + 2 < tris.size(); t += 3) {
                const Vec3 a = body->vertices[tris[t]], b = body->vertices[tris[t + 1]],
                           c = body->vertices[tris[t + 2]];
                Vec3 n = glm::cross(b - a, c - a);
                if (glm::length(n) < 1e-7f) continue;
                n = glm::normalize(n);
                for (int k = 0; k < 3; ++k) {
                    const float d = glm::dot(body->normals[tris[t + size_t(k)]], n);
                    ++total;
                    if (d < 0.8f) ++bent;
                    if (d < 0.9995f) ++smoothed;
                }
            }
        }
        EXPECT_LT(bent, total / 200) << bent << " of " << total << " corners shade across an edge";
        EXPECT_GT(smoothed, total / 3);
    }
}

TEST_F(CarModels, PlateShowsItsTextAndFollowsChanges) {
    Node* car = Make("hatchback");
    Frames(2);
    Node* plate = car->Find("Plate Rear");
    ASSERT_NE(plate, nullptr);
    auto* board = plate->GetComponent<MeshRenderer>();
    auto picture = [&] {
        auto t =
            std::dynamic_pointer_cast<Texture2D>(board->sharedMaterial()->GetTexture("_MainTex"));
        return t;
    };
    auto first = picture();
    ASSERT_NE(first, nullptr);
    // Ink in the middle of the plate, paper towards its ends.
    auto inkIn = [](const Texture2D& t, int x0, int x1) {
        int dark = 0;
        for (int y = t.height() / 4; y < t.height() * 3 / 4; ++y)
            for (int x = x0; x < x1; ++x)
                if (t.GetPixel32(x, y).r < 100) ++dark;
        return dark;
    };
    EXPECT_GT(inkIn(*first, first->width() / 3, first->width() * 2 / 3), 50);
    EXPECT_EQ(inkIn(*first, first->width() / 40, first->width() / 20), 0);

    car->GetComponent<CarTuningController>()->SetNumber("W");
    Frames(1);
    auto second = picture();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->version(), first->version());
    // One short letter leaves the outer thirds of the plate clear.
    EXPECT_EQ(inkIn(*second, second->width() / 10, second->width() / 4), 0);
    EXPECT_GT(inkIn(*second, second->width() * 2 / 5, second->width() * 3 / 5), 20);
}

TEST(PlateTextDraw, EmptyOrOversizedTextStaysOnThePlate) {
    auto empty = PlateText::Draw("", 128, 32, Color::Black(), Color::White());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetPixel32(64, 16), Color32(255, 255, 255, 255));
    // A long text shrinks to fit: the plate's ends stay paper.
    auto longText =
        PlateText::Draw("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 128, 32, Color::Black(), Color::White());
    int inkAtEnds = 0;
    for (int y = 4; y < 28; ++y)
        for (int x : {3, 4, 123, 124}) inkAtEnds += longText->GetPixel32(x, y).r < 100;
    EXPECT_EQ(inkAtEnds, 0);
    // Sizes out of range are clamped, not trusted.
    auto tiny = PlateText::Draw("A", -5, 100000, Color::Black(), Color::White());
    EXPECT_GE(tiny->width(), 8);
    EXPECT_LE(tiny->height(), 512);
}

// The police markings are a picture under the paint colour: choosing another colour, even one
// that brings its own (metallic) material, keeps them.
TEST_F(CarModels, PoliceMarkingsSurviveARepaint) {
    Node* car = Make("police");
    auto* tuning = car->GetComponent<CarTuningController>();
    auto* body = car->Find("Body")->GetComponent<MeshRenderer>();
    auto livery = body->sharedMaterial()->GetTexture("_MainTex");
    ASSERT_NE(livery, nullptr);
    for (size_t i = 0; i < tuning->colors.size(); ++i) {
        tuning->SetCarColor(int(i));
        EXPECT_EQ(body->GetMaterial(0)->GetTexture("_MainTex"), livery) << "colour " << i;
    }
    // And no other car carries markings.
    auto plain = Make("sedan")->Find("Body")->GetComponent<MeshRenderer>();
    EXPECT_EQ(plain->sharedMaterial()->GetTexture("_MainTex"), nullptr);
}

}  // namespace
}  // namespace vorn::testing
