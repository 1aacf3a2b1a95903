// The brush engine on a small car: a camera looking at plates whose texels are easy to find.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderRegistry.h"
#include "garage/PaintObject.h"
#include "paint/BrushPaint.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Each plate covers half the texture in either direction, so its island is 32 x 32 texels.
constexpr int TEX = 64;
// Four different channel values, so a swapped or lost channel shows up in a comparison.
const Color32 kStart(10, 20, 30, 40);

// A plate in the plane through `centre` facing `normal`, 2 x 2, mapped to a UV rectangle.
void Plate(Mesh& m, std::vector<uint32_t>& tris, Vec3 centre, Vec3 normal, Vec3 right, Vec2 uv0,
           Vec2 uv1) {
    // For the front plate, normal +z and right +x give up +y. The two side plates also come out
    // with +y as up.
    Vec3 up = glm::cross(normal, right);
    // Plates are appended to one mesh, so the indices must start after the vertices already there.
    uint32_t base = uint32_t(m.vertices.size());
    Vec3 p[4] = {centre - right - up, centre + right - up, centre + right + up,
                 centre - right + up};
    // Same corner order as the positions: uv0 sits at minus right, minus up and uv1 at the
    // opposite corner. Texel x therefore grows along `right` and texel y along `up`.
    Vec2 t[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(p[i]);
        m.normals.push_back(normal);
        m.uv.push_back(t[i]);
    }
    // Both triangles run counter-clockwise seen from the side the normal points to.
    tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

std::shared_ptr<Texture2D> Solid(int size, Color32 c) {
    auto t = Texture2D::Create(size, size);
    t->Fill(c);
    return t;
}

// Builds the whole painting setup per test: a car with one material, a main camera in front of it,
// and a brush with its preview projector below the camera. Tests act through the painter or
// injected input and judge the result by reading texels back.
class BrushPaintTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Fixes the screen centre at (640, 360), which the tests use as the pointer position for
        // the middle of the front plate.
        Screen::SetSize(1280, 720);
        ShaderDefinition d;
        d.name = "Test/Decal";
        d.textures = {{"_AlbedoTex", DefaultTexture::Clear, ""}};
        ShaderRegistry::Register(d);

        // The car: a front plate facing the camera (+z) and plates on its two sides (-x, +x).
        car = Node::Create("Car");
        Node* body = Node::Create("Body", car);
        auto mesh = Mesh::Create("body");
        std::vector<uint32_t> tris;
        // The islands do not overlap: front in u 0 to 0.5 and v 0 to 0.5, the -x side to the right
        // of it in u, the +x side above it in v. The fourth quarter stays unused, so paint on one
        // plate cannot be mistaken for paint on another.
        Plate(*mesh, tris, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0.f, 0.f}, {0.5f, 0.5f});
        Plate(*mesh, tris, {-1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5f, 0.f}, {1.f, 0.5f});
        Plate(*mesh, tris, {1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0.f, 0.5f}, {0.5f, 1.f});
        mesh->SetTriangles(tris);
        mesh->RecalculateBounds();
        auto* r = body->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        material = Material::Create("Test/Decal", "paint");
        material->SetTexture("_AlbedoTex", Solid(TEX, kStart));
        r->SetSharedMaterial(material);
        body->AddComponent<PaintObject>();

        cameraNode = Node::Create("PaintCamera");
        cameraNode->SetPosition({0.f, 0.f, 6.f});
        cameraNode->LookAt({0.f, 0.f, 0.f});
        cameraNode->tag = Camera::MAIN_CAMERA_TAG;
        cameraNode->AddComponent<Camera>()->fieldOfView = 30.f;
        // A child of the camera, so it moves along when a test places the camera elsewhere.
        Node* brushNode = Node::Create("Brush", cameraNode);
        Node* preview = Node::Create("Preview", brushNode);
        auto* projector = preview->AddComponent<Projector>();
        projector->orthographic = true;
        projector->material = Material::Create("Vorn/Projector", "preview");
        painter = cameraNode->AddComponent<BrushPaint>();
        painter->Brush = Handle<Node>(brushNode);
        painter->textureName = "_AlbedoTex";
        painter->brush = {Solid(8, Color32(255, 255, 255, 255)), HalfAndHalf()};
        Frames(1);  // Start: size 1, red, brush 0
    }

    // Columns 0 to 3 are red and 4 to 7 blue. The picture differs only from left to right, so a
    // mirrored stamp is told apart by its colour alone.
    static std::shared_ptr<Texture2D> HalfAndHalf() {
        auto t = Texture2D::Create(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                t->SetPixel32(x, y, x < 4 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
        return t;
    }
    // Null while the material still holds the plain texture from SetUp; it becomes valid once the
    // painter has put its render texture in that place.
    std::shared_ptr<RenderTexture> Painted() const {
        return std::dynamic_pointer_cast<RenderTexture>(material->GetTexture("_AlbedoTex"));
    }
    // The front plate's texel at a fraction of its width and height.
    Color32 Front(float fx, float fy) const {
        // Front(0.5, 0.5) reads texel (16, 16), the middle of the 32-texel island. Fractions must
        // stay below 1, or the read lands in a neighbouring island.
        return Painted()->GetPixel32(int(fx * TEX / 2), int(fy * TEX / 2));
    }
    // Runs a frame after each change, so the painter sees every position and button state one by
    // one.
    void Pointer(Vec2 at, bool held) {
        Input::InjectMousePosition(at);
        Input::InjectMouseButton(0, held);
        Frames(1);
    }

    Node* car = nullptr;
    Node* cameraNode = nullptr;
    MaterialPtr material;
    BrushPaint* painter = nullptr;
};

TEST_F(BrushPaintTest, APointerStrokePaintsWhereItIsHeldAndUndoTakesItBack) {
    painter->SetTarget(car);
    ASSERT_TRUE(Painted()) << "setting the target primes the painted copy";
    EXPECT_EQ(Front(0.5f, 0.5f), kStart) << "priming paints nothing";
    const Vec2 centre(640.f, 360.f);
    Pointer(centre, true);
    Pointer(centre + Vec2(20.f, 0.f), true);
    Pointer(centre + Vec2(40.f, 0.f), false);
    EXPECT_EQ(Front(0.5f, 0.5f), Color32(255, 0, 0, 255)) << "red where the pointer was";
    // 0.05 of 32 texels is column 1, close to the plate's left edge and far from the stroke.
    EXPECT_EQ(Front(0.05f, 0.5f), kStart) << "untouched beyond the brush";
    EXPECT_EQ(painter->UndoCount(), 1) << "press to release is one stroke";
    EXPECT_TRUE(painter->positionLocked);
    Seconds(0.6);
    EXPECT_FALSE(painter->positionLocked) << "lowered lockTime after the last stamp";

    ASSERT_TRUE(painter->Undo());
    EXPECT_EQ(Front(0.5f, 0.5f), kStart);
    ASSERT_TRUE(painter->Redo());
    EXPECT_EQ(Front(0.5f, 0.5f), Color32(255, 0, 0, 255));
    EXPECT_FALSE(painter->Redo());

    // Clearing the target drops the history but keeps the paint objects.
    painter->SetTarget(nullptr);
    EXPECT_EQ(painter->UndoCount(), 0);
    EXPECT_EQ(painter->Objects.size(), 1u);
    EXPECT_FALSE(painter->Obj);
}

TEST_F(BrushPaintTest, UndoKeepsTheLastStrokesAndANewStrokeDropsRedo) {
    painter->SetTarget(car);
    // Three strokes more than the history holds, so the count must stop at the depth while the
    // oldest fall out. The colour alternates so that neighbouring strokes differ.
    for (int i = 0; i < BrushPaint::UNDO_DEPTH + 3; ++i) {
        painter->SetBrushColor(Color(float(i % 2), 0.f, 1.f, 1.f));
        painter->DoPaint();
    }
    EXPECT_EQ(painter->UndoCount(), BrushPaint::UNDO_DEPTH);
    // Two steps back leave two to redo; the green stroke after them must discard both.
    painter->Undo();
    painter->Undo();
    EXPECT_EQ(painter->RedoCount(), 2);
    painter->SetBrushColor(Color(0.f, 1.f, 0.f, 1.f));
    painter->DoPaint();
    EXPECT_EQ(painter->RedoCount(), 0);
}

TEST_F(BrushPaintTest, EraseRestoresByAlphaAndNeverUsesTheColour) {
    painter->SetTarget(car);
    painter->DoPaint();
    ASSERT_EQ(Front(0.5f, 0.5f), Color32(255, 0, 0, 255));
    painter->SetErase(true);
    painter->SetBrushColor(Color(0.f, 1.f, 0.f, 1.f));
    painter->Alpha = 0.5f;
    painter->DoPaint();
    Color32 half = Front(0.5f, 0.5f);
    // Halfway from the painted 255 back to the original 10 is 132. Green goes from 0 halfway to
    // 20, which is 10; a stamp in the green brush colour would give far more.
    EXPECT_NEAR(half.r, (255 + 10) / 2, 2);
    EXPECT_NEAR(half.g, 10, 1) << "no green: erasing ignores the colour";
    painter->Alpha = 1.f;
    painter->DoPaint();
    // A full-strength erase restores the original texel exactly, its alpha of 40 included.
    EXPECT_EQ(Front(0.5f, 0.5f), kStart);
}

TEST_F(BrushPaintTest, PreviewFollowsSizeInversionAndRoll) {
    painter->SetTarget(car);
    struct Case {
        float size;
        bool inverted;
        float preview;
    };
    auto* projector = cameraNode->GetComponentInChildren<Projector>();
    for (const Case& c :
         {Case{1.f, false, 0.2f}, Case{1.f, true, -0.2f}, Case{2.5f, false, 0.5f}}) {
        painter->SetBrushSize(c.size);
        painter->Inverted = c.inverted;
        Frames(1);
        EXPECT_FLOAT_EQ(projector->orthographicSize, c.preview);
        EXPECT_FLOAT_EQ(painter->PreviewSize() * BrushPaint::STROKE_SIZE_FACTOR, c.preview * 3.3f);
    }
    // A quarter turn rolls the brush by -90 degrees about the view axis.
    painter->Inverted = false;
    painter->RotationFactor = 0.25f;
    // With the pointer in the centre the brush looks along the camera's axis, so the roll is the
    // only difference left to measure.
    Input::InjectMousePosition({640.f, 360.f});
    Frames(1);
    Node* brush = painter->Brush.Get();
    EXPECT_NEAR(glm::dot(brush->forward(), cameraNode->forward()), 1.f, 1e-3f);
    EXPECT_NEAR(glm::dot(brush->up(), cameraNode->right()), 1.f, 1e-3f);
    EXPECT_EQ(projector->material->mainTexture(), painter->brush[0]);
    // No frame runs before the check: the preview must take the new picture within the call.
    painter->SetBrush(1);
    EXPECT_EQ(projector->material->mainTexture(), painter->brush[1]);
}

TEST_F(BrushPaintTest, InvertedStrokesAreMirrored) {
    painter->SetTarget(car);
    painter->SetBrush(1);  // red left, blue right
    // The default colour is red; white leaves the picture's own red and blue to compare.
    painter->SetBrushColor(Color::White());
    painter->DoPaint();
    // 0.45 of 32 is column 14, just left of the middle at 16, so the sample lies inside one half
    // of the picture and not on its seam.
    Color32 plain = Front(0.45f, 0.5f);
    // Takes the first stamp off, so the mirrored one lands on the same unpainted plate.
    painter->Undo();
    painter->Invert();
    painter->DoPaint();
    Color32 mirrored = Front(0.45f, 0.5f);
    ASSERT_NE(plain, kStart);
    EXPECT_NE(plain, mirrored);
    // Mirroring puts the other half over the same texel, so red and blue trade places.
    EXPECT_EQ(plain.r, mirrored.b);
    EXPECT_EQ(plain.b, mirrored.r);
}

TEST_F(BrushPaintTest, MirrorStrokePaintsTheOtherSideToo) {
    painter->SetTarget(car);
    painter->paintOnTouch = false;
    // Looking at the car's left side (-x) from outside it.
    cameraNode->SetPosition({-6.f, 0.f, 0.f});
    cameraNode->LookAt({0.f, 0.f, 0.f});
    // One unit in front of the camera at x = -6, on the straight line to the plate at x = -1. No
    // pointer is used here; the brush is aimed through this point.
    painter->target = Vec3(-5.f, 0.f, 0.f);
    Frames(1);
    auto side = [&](float u0) {  // centre texel of a side plate's island
        // side(0.5) reads texel (48, 16), the middle of the -x island, and side(0) reads (16, 48),
        // the middle of the +x island.
        return Painted()->GetPixel32(int((u0 + 0.25f) * TEX),
                                     int((u0 == 0.5f ? 0.25f : 0.75f) * TEX));
    };
    painter->DoPaint();
    EXPECT_EQ(side(0.5f), Color32(255, 0, 0, 255)) << "the side the brush looks at";
    EXPECT_EQ(side(0.f), kStart) << "not through the car";
    // Both sides are back to the start colour, so paint found below can only come from the
    // mirrored stroke.
    painter->Undo();
    painter->SetMirrorStroke(true);
    painter->DoPaint();
    EXPECT_EQ(side(0.5f), Color32(255, 0, 0, 255));
    EXPECT_EQ(side(0.f), Color32(255, 0, 0, 255)) << "the same stamp on the far side";
}

TEST_F(BrushPaintTest, ACarWithoutPaintObjectsIsNeverPaintedNorPreviewed) {
    Node* bare = Node::Create("Bare");
    painter->SetTarget(bare);
    EXPECT_TRUE(painter->Objects.empty());
    Node* brush = painter->Brush.Get();
    Vec3 before = brush->position();
    // Well away from the centre and held down, so a brush that followed the pointer would have to
    // move.
    Input::InjectMousePosition({100.f, 100.f});
    Input::InjectMouseButton(0, true);
    Frames(2);
    EXPECT_EQ(brush->position(), before);
    EXPECT_EQ(painter->UndoCount(), 0);
}

TEST_F(BrushPaintTest, KeysToggleEraseAndRandomRotation) {
    painter->SetTarget(car);
    // Each key is down for one frame and then released. A flag that flipped on the release as well
    // would be back to false at the end.
    Input::InjectKey(KeyCode::E, true);
    Frames(1);
    Input::InjectKey(KeyCode::E, false);
    Input::InjectKey(KeyCode::R, true);
    Frames(1);
    Input::InjectKey(KeyCode::R, false);
    Frames(1);
    EXPECT_TRUE(painter->Erase);
    EXPECT_TRUE(painter->RandomRotation);
}

}  // namespace
}  // namespace vorn
