// The interface drawn over the 3D picture: rectangles, sliced shapes, text, clipping, fading.
#include "DesktopTestKit.h"
#include "content/art/InterfaceArt.h"
#include "engine/desktop/GlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vorn::desktoptest {
namespace {

// Adds a camera that clears to black and a full-window canvas to the shared fixture. With
// ConstantPixelSize one canvas unit is one screen pixel, so the positions given to Rect can be
// passed to Pixel as they are.
class InterfaceDrawTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the code
        // below would build nodes with no engine.
        if (IsSkipped()) return;
        MakeCamera(Color::Black());
        canvas = Node::Create("Canvas");
        canvas->AddComponent<RectTransform>()->Stretch();
        auto* c = canvas->AddComponent<Canvas>();
        c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    }
    // A rectangle in screen pixels from the bottom-left corner.
    Image* Rect(Node* parent, Vec2 min, Vec2 size, Color color) {
        Node* n = Node::Create("Rect", parent);
        n->AddComponent<RectTransform>()->Place(Vec2(0.f), min, size);
        // With the pivot at the bottom-left corner, min is that corner and not the middle of the
        // rectangle.
        n->GetComponent<RectTransform>()->pivot = Vec2(0.f);
        auto* img = n->AddComponent<Image>();
        img->color = color;
        return img;
    }
    Node* canvas = nullptr;
};

TEST_F(InterfaceDrawTest, FlatImageFillsExactlyItsRectangle) {
    Rect(canvas, {100, 50}, {60, 40}, Color(1.f, 0.5f, 0.f, 1.f));
    Frames();
    // The rectangle covers x 100 to 160 and y 50 to 90. The probes sit just inside two opposite
    // corners, then just outside the left and top edges. Half green is 127.5 of 255, hence the
    // small tolerance.
    EXPECT_LE(Distance(Pixel(101, 51), Color32(255, 128, 0, 255)), 3);
    EXPECT_LE(Distance(Pixel(158, 88), Color32(255, 128, 0, 255)), 3);
    EXPECT_EQ(Pixel(98, 60).r, 0);
    EXPECT_EQ(Pixel(130, 92).r, 0);
}

// With the 3D picture drawn smaller and stretched onto the window, the interface is still drawn
// at full size over it, blending as it would; a frame without a 3D view shows the backdrop.
TEST_F(InterfaceDrawTest, AtALowerRenderScaleTheInterfaceStaysSharpOverTheStretchedPicture) {
    Camera* cam = Camera::main();
    cam->backgroundColor = Color(0.f, 0.f, 1.f);
    window->SetRenderScale(0.5f);
    Rect(canvas, {101, 51}, {61, 41}, Color(0.f, 1.f, 0.f, 1.f));
    Rect(canvas, {200, 100}, {40, 40}, Color(1.f, 1.f, 1.f, 0.5f));
    Frames();
    EXPECT_LE(Distance(Pixel(101, 51), Color32(0, 255, 0, 255)), 3) << "edges at full size";
    EXPECT_LE(Distance(Pixel(161, 91), Color32(0, 255, 0, 255)), 3);
    EXPECT_LE(Distance(Pixel(100, 60), Color32(0, 0, 255, 255)), 3);
    EXPECT_LE(Distance(Pixel(130, 92), Color32(0, 0, 255, 255)), 3);
    EXPECT_LE(Distance(Pixel(220, 120), Color32(128, 128, 255, 255)), 6) << "blended over it";
    cam->SetEnabled(false);
    Frames();
    const Color32 backdrop(
        Color(GlRenderer::BACKDROP[0], GlRenderer::BACKDROP[1], GlRenderer::BACKDROP[2], 1.f));
    EXPECT_LE(Distance(Pixel(20, 20), backdrop), 3);
    EXPECT_LE(Distance(Pixel(120, 70), Color32(0, 255, 0, 255)), 3);
}

TEST_F(InterfaceDrawTest, LaterSiblingsDrawOnTop) {
    Rect(canvas, {100, 50}, {60, 40}, Color(1.f, 0.f, 0.f, 1.f));
    Rect(canvas, {120, 60}, {60, 40}, Color(0.f, 0.f, 1.f, 1.f));
    Frames();
    // The two overlap from (120, 60) to (160, 90), so this point lies in both, while (105, 55)
    // lies in the first alone.
    EXPECT_GT(Pixel(130, 70).b, 240);
    EXPECT_GT(Pixel(105, 55).r, 240);
}

TEST_F(InterfaceDrawTest, CanvasGroupAlphaFadesEverythingBelowIt) {
    Node* group = Node::Create("Group", canvas);
    group->AddComponent<RectTransform>()->Stretch();
    auto* cg = group->AddComponent<CanvasGroup>();
    Rect(group, {100, 50}, {60, 40}, Color::White());
    cg->alpha = 0.5f;
    Frames();
    // White at half alpha over black gives about 128.
    EXPECT_NEAR(Pixel(120, 70).r, 128, 4);
    // Changed after a frame has been drawn, so this also checks that a new alpha takes effect
    // without rebuilding the nodes.
    cg->alpha = 0.f;
    Frames();
    EXPECT_EQ(Pixel(120, 70).r, 0);
}

TEST_F(InterfaceDrawTest, RectMaskClipsChildren) {
    // The mask's own image is fully transparent, so any green on screen comes from the child.
    Node* mask = Rect(canvas, {100, 50}, {40, 40}, Color(0.f, 0.f, 0.f, 0.f))->node();
    mask->AddComponent<RectMask2D>();
    // Reaches from x 100 to 200, while the mask ends at 140. The probe at 160 would be green
    // without clipping.
    Rect(mask, {0, 0}, {100, 40}, Color(0.f, 1.f, 0.f, 1.f));  // sticks out to the right
    Frames();
    EXPECT_GT(Pixel(120, 70).g, 240);
    EXPECT_EQ(Pixel(160, 70).g, 0);
}

TEST_F(InterfaceDrawTest, TextPutsGlyphsInsideItsRectangle) {
    Node* n = Node::Create("Label", canvas);
    auto* rt = n->AddComponent<RectTransform>();
    rt->Place(Vec2(0.f), {40, 60}, {240, 60});
    rt->pivot = Vec2(0.f);
    auto* t = n->AddComponent<Text>();
    t->text = "HHHH";
    t->fontSize = 40;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::White();
    Frames();
    // Scans the whole window, so a glyph pixel that strays anywhere outside the label is found.
    // All these Pixel calls share one read of the frame.
    int lit = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool in = x >= 40 && x < 280 && y >= 60 && y < 120;
            if (Pixel(x, y).r > 128) (in ? lit : outside)++;
        }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(InterfaceDrawTest, SlicedButtonKeepsRoundCornersAtAnySize) {
    // Needed before the Load below: the base SetUp has cleared the resource cache, and the button
    // picture is made by code.
    art::InterfaceArt::Register();
    Image* b = Rect(canvas, {40, 40}, {240, 80}, Color(1.f, 0.62f, 0.16f, 1.f));
    b->sprite = Resources::Load<Sprite>(art::InterfaceArt::BUTTON);
    b->type = ImageType::Sliced;
    // Keeps the corners at their own size while the middle stretches to 240 by 80. Plain
    // stretching would distort the rounding that the corner probe relies on.
    b->border = art::InterfaceArt::BUTTON_BORDER;
    Frames();
    EXPECT_GT(Pixel(160, 80).r, 180);  // middle: tinted
    EXPECT_LT(Pixel(41, 41).r, 30);    // corner: rounded away, background shows
    EXPECT_GT(Pixel(60, 80).r, 180);   // left edge, mid height: solid
}

}  // namespace
}  // namespace vorn::desktoptest
