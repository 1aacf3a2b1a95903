// Every car of the catalogue drawn as the garage shows it (studio light and reflections), from
// the front and from three-quarters, with the pictures kept for a person to look at: in
// $VORN_CAR_SHOTS when set, else in a folder under the temporary directory (the log names it).
// What a picture must show: the car, a plate with its text, and six different outlines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "DesktopTestKit.h"
#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "content/art/Environments.h"
#include "content/art/GameShaders.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace vorn::desktoptest {
namespace {

namespace fs = std::filesystem;

constexpr int W = 640, H = 360;

struct Picture {
    std::vector<Color32> px;  // bottom row first
    // Positions outside the picture give an empty colour, so a scan that runs over the edge stays
    // within the array.
    Color32 At(int x, int y) const {
        if (x < 0 || y < 0 || x >= W || y >= H) return {};
        return px[size_t(y) * W + size_t(x)];
    }
};

// Brightness in whole numbers. The weights 3, 6 and 1 add up to 10, so white stays 255, while pure
// green of 200 counts as 120.
int Luma(Color32 c) {
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

class CarLooks : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one has to stop by
        // itself before it touches the renderer.
        if (IsSkipped()) return;
        RegisterGameContent();
        // Comes before the materials below, which ask for the game's shaders by name.
        art::GameShaders::Register();
        RenderSettings& env = RenderSettings::Current();
        env.ambientLight = Color(0.36f, 0.39f, 0.46f, 1.f);
        env.customReflection = art::Environments::Studio();
        Node* key = Node::Create("Key");
        key->SetEulerAngles(Vec3(52.f, -35.f, 0.f));
        auto* sun = key->AddComponent<Light>();
        sun->type = LightType::Directional;
        sun->intensity = 1.1f;
        sun->shadows = LightShadows::Soft;
        // The garage's two point lights: a cool fill and a warm one in front of the stand.
        for (auto [at, colour] : {std::pair{Vec3(-4.f, 3.f, -3.f), Color(0.62f, 0.72f, 1.f, 1.f)},
                                  std::pair{Vec3(0.f, 3.5f, 5.f), Color(1.f, 0.78f, 0.5f, 1.f)}}) {
            Node* n = Node::Create("Fill");
            n->SetPosition(at);
            auto* l = n->AddComponent<Light>();
            l->type = LightType::Point;
            l->color = colour;
            l->intensity = 0.85f;
            l->range = 14.f;
        }
        art::MeshBuilder floor;
        floor.AddQuad({-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}, {0, 1, 0});
        Node* f = Node::Create("Floor");
        auto* fr = f->AddComponent<MeshRenderer>();
        fr->mesh = floor.Build("Floor");
        auto fm = Material::Create("Vorn/Lit");
        fm->SetColor(Color(0.13f, 0.15f, 0.19f, 1.f));
        fr->SetSharedMaterial(fm);
        cam = MakeCamera(Color(0.07f, 0.08f, 0.11f, 1.f));
        cam->fieldOfView = 30.f;
        // Pictures are taken from a texture of fixed size, so the pixel counts in the checks don't
        // depend on the window.
        target = RenderTexture::Create(W, H, 24);
        cam->targetTexture = target;
        const char* dir = std::getenv("VORN_CAR_SHOTS");
        // A variable that is set but empty counts as not set.
        out = dir && *dir ? fs::path(dir) : fs::temp_directory_path() / "vorn-car-shots";
        fs::create_directories(out);
    }
    void TearDown() override {
        // The render settings are shared and outlive the test, so the reflection is taken out
        // before the base fixture shuts down. Otherwise it would carry over into the next test.
        RenderSettings::Current().customReflection = nullptr;
        DesktopFixture::TearDown();
    }

    // The frames must run between moving the camera and reading the pixels, or the picture would
    // still show the earlier view.
    Picture Shoot(const Vec3& eye, const Vec3& at) {
        cam->node()->SetPosition(eye);
        cam->node()->LookAt(at);
        Frames(2);
        auto px = target->ReadPixels();
        return Picture{{px.begin(), px.end()}};
    }
    void Save(const Picture& p, const std::string& name) {
        auto t = Texture2D::Create(W, H, TextureFormat::RGBA32, false);
        t->SetPixels32(p.px);
        auto png = t->EncodeToPNG();
        std::ofstream(out / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // The viewport runs from 0 to 1 with y upwards, which fits pictures stored bottom row first,
    // so the result can go straight into Picture::At.
    Vec2 PixelOf(const Vec3& world) const {
        Vec3 v = cam->WorldToViewportPoint(world);
        return {v.x * W, v.y * H};
    }

    Camera* cam = nullptr;
    std::shared_ptr<RenderTexture> target;
    fs::path out;
};

TEST_F(CarLooks, SixCarsFromTheFrontAndThreeQuarters) {
    const Vec3 centre(0.f, 0.7f, 0.f);
    const Vec3 frontEye(0.f, 1.3f, 11.f),
        sideEye = centre + glm::normalize(Vec3(1.f, 0.42f, 1.1f)) * 12.f;
    // The empty stand from both views, taken before any car exists. These are the backgrounds that
    // the car pictures are compared with.
    const Picture emptyFront = Shoot(frontEye, centre), emptySide = Shoot(sideEye, centre);
    std::map<std::string, std::vector<bool>> outlines;
    std::cout << "Car pictures in " << out << "\n";
    for (const CarTemplateInfo& info : CarTemplates::All()) {
        SCOPED_TRACE(info.carId);
        auto model = CarTemplates::Build(info.carId, false);
        ASSERT_TRUE(model);
        Node* car = Node::Instantiate(*model, Vec3(0.f), QuatIdentity());
        Frames(1);
        const Picture front = Shoot(frontEye, centre);
        Save(front, info.carId + "-front");
        // The plate carries dark letters on light paper: across its middle row the picture
        // swings between the two.
        Node* plate = car->Find("Plate Front");
        ASSERT_NE(plate, nullptr);
        const Vec2 p = PixelOf(plate->position());
        // Projects a point 0.2 units to the side to learn how many pixels that is. The camera
        // looks along -z and shows +x on the left, so the difference is negative without abs.
        const float halfW = std::abs(PixelOf(plate->position() + Vec3(0.2f, 0, 0)).x - p.x);
        // `last` = -1 means there is no pixel before this one, so the first pixel never counts as
        // a swing.
        int darkest = 255, lightest = 0, swings = 0, last = -1;
        for (int x = int(p.x - halfW); x <= int(p.x + halfW); ++x) {
            const int l = Luma(front.At(x, int(p.y)));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
        // A second pass, because the threshold halfway between darkest and lightest is known only
        // after the first.
        for (int x = int(p.x - halfW); x <= int(p.x + halfW); ++x) {
            const int dark = Luma(front.At(x, int(p.y))) < (darkest + lightest) / 2;
            swings += last >= 0 && dark != last;
            last = dark;
        }
        EXPECT_GT(lightest - darkest, 50) << "no text on the plate";
        // Each dark stroke on light paper makes two swings, one in and one out, so three strokes
        // across the row are enough for 6.
        EXPECT_GE(swings, 6) << "no letters on the plate";

        const Picture side = Shoot(sideEye, centre);
        Save(side, info.carId + "-three-quarter");
        std::vector<bool> mask(size_t(W) * H);
        int covered = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            // Marks what differs clearly from the empty stand, so a strong enough shadow on the
            // floor belongs to the outline too.
            mask[i] = Distance(side.px[i], emptySide.px[i]) > 40;
            covered += mask[i];
        }
        // 640 * 360 / 20 = 11520 pixels. The front view further down needs only half as many, as a
        // car is narrower from there.
        EXPECT_GT(covered, W * H / 20) << "the car hardly shows";
        int frontCovered = 0;
        for (size_t i = 0; i < front.px.size(); ++i)
            frontCovered += Distance(front.px[i], emptyFront.px[i]) > 40;
        EXPECT_GT(frontCovered, W * H / 40);
        outlines[info.carId] = std::move(mask);
        Node::Destroy(car);
        // Lets the destroyed car leave the scene before the next one is put in the same place.
        Frames(1);
    }
    // The map is keyed by car id, so this also fails when two entries share one.
    EXPECT_EQ(outlines.size(), 6u);
    // No two cars share an outline: the overlap of their shapes stays well below their union.
    for (auto a = outlines.begin(); a != outlines.end(); ++a)
        for (auto b = std::next(a); b != outlines.end(); ++b) {
            // Shared pixels against pixels in either shape: equal outlines give 1.0, while 8000
            // shared of 10000 give 0.8 and pass.
            int both = 0, either = 0;
            for (size_t i = 0; i < a->second.size(); ++i) {
                both += a->second[i] && b->second[i];
                either += a->second[i] || b->second[i];
            }
            // At least 1 in the divisor keeps two empty outlines from dividing by zero.
            EXPECT_LT(double(both) / std::max(either, 1), 0.9) << a->first << " / " << b->first;
        }
}

// Paint reflects what is around it, and a metallic finish and a matt one look different under
// the same light and surroundings.
TEST_F(CarLooks, PaintReflectsItsSurroundingsAndFinishesDiffer) {
    // This test reads colours with Center() and not from the texture, so the camera goes back to
    // drawing without one.
    cam->targetTexture = nullptr;
    auto paint = [](const char* shader, float gloss, float reflection) {
        auto m = Material::Create(shader);
        // Neutral grey has as much red as blue, so the paint itself favours neither in the checks
        // below.
        m->SetColor("_MaskColor", Color(0.5f, 0.5f, 0.5f, 1.f));
        m->SetFloat("_Glossiness", gloss);
        m->SetFloat("_Reflection", reflection);
        return m;
    };
    auto gloss = paint("Vorn/Mask Specular A", 0.85f, 0.7f);
    MeshRenderer* card = MakeCard("Panel", {0, 1.2f, 6}, 8.f, gloss);
    // From 6 units away a 30 degree view is about 3.2 units high, so the card of size 8 fills the
    // middle of the picture.
    cam->node()->SetPosition(Vec3(0, 1.2f, 0));
    cam->node()->LookAt(Vec3(0, 1.2f, 1));
    RenderSettings& env = RenderSettings::Current();
    // The same colour in all three places makes the direction of the reflected ray irrelevant.
    env.customReflection = Cubemap::Sky(Color(1, 0, 0, 1), Color(1, 0, 0, 1), Color(1, 0, 0, 1), 8);
    Frames(2);
    const Color32 inRed = Center();
    env.customReflection = Cubemap::Sky(Color(0, 0, 1, 1), Color(0, 0, 1, 1), Color(0, 0, 1, 1), 8);
    Frames(2);
    const Color32 inBlue = Center();
    // The lights are tinted as well, so one surrounding alone would prove little. Red has to lead
    // in one and blue in the other, with paint and lights unchanged.
    EXPECT_GT(int(inRed.r) - int(inRed.b), 15);
    EXPECT_GT(int(inBlue.b) - int(inBlue.r), 15);

    // All three finishes are shown in this one surrounding, so a difference between them comes
    // from the material.
    env.customReflection = art::Environments::Studio();
    Frames(2);
    const Color32 glossy = Center();
    auto metal = paint("Vorn/Mask Metallic A", 0.85f, 0.7f);
    metal->SetFloat("_Metallic", 0.8f);
    card->SetSharedMaterial(metal);
    Frames(2);
    const Color32 metallic = Center();
    // The same shader as the glossy paint with lower gloss and reflection, so these two numbers
    // alone have to make a visible difference.
    card->SetSharedMaterial(paint("Vorn/Mask Specular A", 0.22f, 0.15f));
    Frames(2);
    const Color32 matt = Center();
    EXPECT_GT(Distance(metallic, matt), 20);
    EXPECT_GT(Distance(glossy, matt), 10);
}

}  // namespace
}  // namespace vorn::desktoptest
