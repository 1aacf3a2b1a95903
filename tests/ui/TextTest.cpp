/*
 * Checks text from measuring and line breaking through glyph rasterising to the draw commands that
 * are built from it. Tests change a Text's properties and ask for Layout() again, which reflects
 * the new values without a frame being run. Glyph sizes depend on the font, so most layout checks
 * use ratios, bounds or tolerances. The tests need the default font and are skipped where it
 * cannot be loaded. The last test uses the same draw list for a sliced image.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestKit.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectMask2D.h"

namespace vorn {
namespace {

using namespace uitest;

class Texts : public UiFixture {
protected:
    // Creates a new canvas on each call, so it is meant to be called once per test.
    Text* MakeText(const std::string& s, Vec2 size, int fontSize = 20) {
        Node* n = MakeRect(Canvas1280(), "Label", Vec2(0.f), Vec2(100, 100), size);
        n->GetComponent<RectTransform>()->pivot = Vec2(0.f);
        auto* t = n->AddComponent<Text>();
        t->text = s;
        t->fontSize = fontSize;
        return t;
    }
    // A skip in SetUp keeps the test body from running, so tests may rely on a font being there.
    void SetUp() override {
        UiFixture::SetUp();
        if (!Font::Default()) GTEST_SKIP() << "DejaVu fonts are not installed";
    }
};

TEST_F(Texts, MeasuredWidthFollowsTheGlyphsAndTheFontSize) {
    Text* t = MakeText("WWWW", {1000, 100});
    const float wide = t->preferredWidth();
    t->text = "iiii";
    const float narrow = t->preferredWidth();
    // Fails for a fixed-width font or a width guessed from the character count, since both strings
    // have four letters.
    EXPECT_GT(wide, narrow * 2);
    t->fontSize = 40;
    // Hinted advances round to whole pixels, so doubling the size only roughly doubles it.
    EXPECT_NEAR(t->preferredWidth(), narrow * 2, narrow * 0.3f);
    t->text = "one\ntwo";
    // The size is still 40 here, so more than 60 px means that the newline really added a second
    // line.
    EXPECT_GT(t->preferredHeight(), 40.f * 1.5f);
}

TEST_F(Texts, LongLinesWrapAtSpacesInsideTheRectangle) {
    Text* t = MakeText("the quick brown fox jumps over the lazy dog", {150, 400});
    // The layout is read in full before the overflow mode changes; after that Layout() is called
    // again and this reference is not used.
    const TextLayout& l = t->Layout();
    EXPECT_GT(l.lineCount, 2);
    for (const auto& q : l.quads) {
        // Letters such as "j" may overhang their advance by a pixel or two.
        EXPECT_GE(q.rect.min.x, -2.f);
        EXPECT_LE(q.rect.max.x, 152.f);
    }
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(t->Layout().lineCount, 1);
}

TEST_F(Texts, AlignmentPlacesTheBlockInsideTheRectangle) {
    Text* t = MakeText("Play", {400, 100}, 30);
    auto extent = [&] {
        // Starts inside out, so the first quad sets both corners. Without any quads it would stay
        // inverted.
        UiRect r{Vec2(1e9f), Vec2(-1e9f)};
        for (const auto& q : t->Layout().quads) {
            r.min = glm::min(r.min, q.rect.min);
            r.max = glm::max(r.max, q.rect.max);
        }
        return r;
    };
    t->alignment = TextAnchor::UpperLeft;
    const UiRect ul = extent();
    t->alignment = TextAnchor::MiddleCenter;
    const UiRect mc = extent();
    t->alignment = TextAnchor::LowerRight;
    const UiRect lr = extent();
    // The rectangle is 400 x 100 with y upwards, so upper left means small x and large y. The
    // margins are loose because the extent follows the glyph quads, which do not fill the line
    // box.
    EXPECT_LT(ul.min.x, 5.f);
    EXPECT_GT(ul.max.y, 80.f);
    EXPECT_NEAR(mc.center().x, 200.f, 3.f);
    EXPECT_NEAR(mc.center().y, 50.f, 8.f);
    EXPECT_GT(lr.max.x, 395.f);
    EXPECT_LT(lr.min.y, 20.f);
}

TEST_F(Texts, GlyphsAreRasterisedIntoTheAtlas) {
    Text* t = MakeText("A", {200, 100}, 48);
    const TextLayout& l = t->Layout();
    ASSERT_EQ(l.quads.size(), 1u);
    const RectInt r = l.quads[0].atlasRect;
    auto atlas = t->ActiveFont()->atlas();
    int covered = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) covered += atlas->GetPixel32(x, y).a > 128;
    // Over an eighth of the glyph's cell has to be more than half opaque, which shows that a shape
    // was drawn without depending on exact pixels.
    EXPECT_GT(covered, r.width * r.height / 8);
    EXPECT_EQ(atlas->GetPixel32(r.x, r.y).r, 255);  // white texels: colour comes from the text
}

TEST_F(Texts, MalformedUtf8AndHugeSizesDoNotBreakLayout) {
    // The length is passed explicitly. 0xff and 0xfe cannot occur in UTF-8, and 0xc3 starts a
    // two-byte character whose second byte is absent, so each of the three gives one replacement
    // mark.
    Text* t = MakeText(std::string("ok\xff\xfe\xc3", 5), {400, 400}, 20);
    EXPECT_EQ(t->Layout().quads.size(), 5u);  // "o", "k" and three replacement marks
    t->fontSize = 100000;                     // clamped to the largest pixel size
    EXPECT_LE(t->Layout().pixelSize, Font::MAX_PIXEL_SIZE);
    t->fontSize = 0;
    // Size 0 is accepted and lays out nothing.
    EXPECT_TRUE(t->Layout().quads.empty());
}

TEST_F(Texts, BestFitShrinksTheFontUntilTheTextFits) {
    Text* t = MakeText("Free ride", {80, 30}, 40);
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 8;
    // Overflow stops the line from wrapping, so shrinking the font is the way left to fit 80 px.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    const TextLayout& l = t->Layout();
    EXPECT_LT(l.pixelSize, 40);
    EXPECT_LE(l.size.x, 80.5f);
}

TEST_F(Texts, DrawListCarriesFinalColoursTexturesAndClipping) {
    Node* canvas = Canvas1280();
    Node* panel = MakeRect(canvas, "Panel", Vec2(0.f), Vec2(0.f), Vec2(600, 300));
    panel->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->AddComponent<RectMask2D>();
    auto* img = panel->AddComponent<Image>();
    img->color = Color(1, 0, 0, 1);
    Node* label = MakeRect(panel, "Label", Vec2(0.f), Vec2(10, 10), Vec2(300, 50));
    label->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    auto* text = label->AddComponent<Text>();
    text->text = "Garage";
    text->color = Color(0, 0, 1, 1);
    Node* hidden = MakeRect(panel, "Invisible", Vec2(0.f), Vec2(0.f), Vec2(10, 10));
    hidden->AddComponent<Image>()->color = Color(1, 1, 1, 0);

    UiDrawList list;
    UI::BuildDrawList(list);
    // Three images and texts are in the scene, but the one with alpha 0 produces no command. The
    // two left come in drawing order, the panel behind its label.
    ASSERT_EQ(list.commands.size(), 2u);  // fully transparent images are skipped
    const auto& bg = list.commands[0];
    EXPECT_EQ(bg.texture, nullptr);
    // The image's own alpha of 1 times the group's 0.5.
    EXPECT_FLOAT_EQ(bg.color.a, 0.5f);
    EXPECT_EQ(bg.quads.size(), 1u);
    const auto& glyphs = list.commands[1];
    EXPECT_EQ(glyphs.texture, text->ActiveFont()->atlas());
    // One quad for each letter of "Garage".
    EXPECT_EQ(glyphs.quads.size(), 6u);
    EXPECT_FLOAT_EQ(glyphs.color.b, 1.f);
    EXPECT_TRUE(glyphs.clipped);
    // The clip is the panel's own rectangle in screen pixels, taken from the mask on the label's
    // parent.
    EXPECT_EQ(glyphs.clip, (UiRect{{0, 0}, {600, 300}}));
    for (const auto& q : glyphs.quads) {
        EXPECT_GE(q.uv.min.x, 0.f);
        EXPECT_LE(q.uv.max.y, 1.f);
    }
}

TEST_F(Texts, SlicedImageKeepsItsBordersAtEveryWidth) {
    Node* canvas = Canvas1280();
    auto tex = Texture2D::Create(32, 32);
    Image* img = Box(canvas, "Button", {0, 0}, {300, 80});
    img->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    img->sprite = Sprite::Create(tex);
    img->type = ImageType::Sliced;
    img->border = Vec4(8.f);
    UiDrawList list;
    UI::BuildDrawList(list);
    ASSERT_EQ(list.commands.size(), 1u);
    const auto& quads = list.commands[0].quads;
    // Borders on four sides cut the image into a 3 x 3 grid of quads.
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_NEAR(quads[0].rect.size().x, 8.f, 1e-3);    // corner stays 8 px
    // 300 - 8 - 8 = 284.
    EXPECT_NEAR(quads[1].rect.size().x, 284.f, 1e-3);  // middle stretches
    // Texture coordinates are fractions of the 32 px texture, so an 8 px border ends at 0.25.
    EXPECT_NEAR(quads[0].uv.max.x, 8.f / 32.f, 1e-5);
}

}  // namespace
}  // namespace vorn
