// The interface pictures made by code: every one loads, looks like something, and is the same
// picture every run.
#include <gtest/gtest.h>

#include <string>

#include "content/art/InterfaceArt.h"
#include "content/art/Raster.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"

namespace vorn::art {
namespace {

struct Coverage {
    int opaque = 0, clear = 0, total = 0;
};

// Counts pixels by alpha. Values from 8 to 240 fall in neither group, so antialiased edges and
// soft shading count only towards the total.
Coverage Measure(const Texture2D& t) {
    Coverage c;
    for (Color32 p : t.GetPixels32()) {
        ++c.total;
        if (p.a > 240) ++c.opaque;
        if (p.a < 8) ++c.clear;
    }
    return c;
}

// Runs each test once per picture path. The cache is cleared first so that a Load builds the
// picture and does not return one kept from an earlier test.
class InterfaceArtTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Resources::ClearCache();
        InterfaceArt::Register();
    }
};

// Called while the test suite is being instantiated, before any SetUp has run, so Paths has to
// work without Register.
std::vector<std::string> AllPaths() {
    int n = 0;
    const char* const* p = InterfaceArt::Paths(n);
    return {p, p + n};
}

TEST_P(InterfaceArtTest, LoadsAsASpriteWithAPicture) {
    auto sprite = Resources::Load<Sprite>(GetParam());
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->texture);
    const Texture2D& t = *sprite->texture;
    ASSERT_GT(t.width(), 0);
    EXPECT_EQ(sprite->rect.width, float(t.width()));
    Coverage c = Measure(t);
    const std::string& path = GetParam();
    // Sorted by path name: a new full-screen picture whose path has neither of these words would
    // be held to the rules for shapes below.
    bool backdrop =
        path.find("Background") != std::string::npos || path.find("Levels/") != std::string::npos;
    if (backdrop) {
        EXPECT_EQ(c.opaque, c.total) << "backgrounds cover the screen";
        // Not a flat fill: the corners and the middle differ.
        EXPECT_NE(t.GetPixel32(0, 0), t.GetPixel32(t.width() / 2, t.height() / 2));
    } else if (path != InterfaceArt::GRADIENT && path != InterfaceArt::GLOW &&
               path != InterfaceArt::BUTTON_SHADOW && path != InterfaceArt::FADE_RIGHT) {
        // A shape on a transparent ground: both kinds of pixel, and a clear corner.
        EXPECT_GT(c.opaque, c.total / 20) << path;
        // Opaque and clear pixels must each make up more than a twentieth of the picture. In a 100
        // by 100 picture that means at least 501 of 10000.
        EXPECT_GT(c.clear, c.total / 20) << path;
        EXPECT_LT(t.GetPixel32(0, 0).a, 8) << path;
    }
}

TEST_P(InterfaceArtTest, IsTheSamePictureEveryTime) {
    auto first = Resources::Load<Sprite>(GetParam());
    // Without this the second Load could return the cached sprite and the comparison would prove
    // nothing. Holding first keeps the old sprite alive, so the differing pointers checked below
    // show that a new one was made.
    Resources::ClearCache();
    auto second = Resources::Load<Sprite>(GetParam());
    ASSERT_TRUE(first && second);
    ASSERT_NE(first.get(), second.get());
    auto a = first->texture->GetPixels32();
    auto b = second->texture->GetPixels32();
    // The sizes have to match before std::equal runs, since it takes the length from the first
    // range and would read past a shorter second one.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, InterfaceArtTest, ::testing::ValuesIn(AllPaths()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "Levels/1" becomes "Levels_1". Two paths that differ only in
                             // punctuation would get the same name, which it rejects.
                             for (char c : info.param)
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// A tint multiplies the picture's colour, so only white takes on the tint exactly. Pixels at half
// alpha or below are not checked.
TEST(InterfaceArtShapesTest, TintableShapesAreWhiteSoTheImageColourDecides) {
    Resources::ClearCache();
    InterfaceArt::Register();
    for (const char* path :
         {InterfaceArt::BUTTON_OUTLINE, InterfaceArt::PILL, InterfaceArt::ICON_PLAY,
          InterfaceArt::ICON_LOCK, InterfaceArt::CIRCLE}) {
        auto s = Resources::Load<Sprite>(path);
        for (Color32 p : s->texture->GetPixels32())
            if (p.a > 128) {
                ASSERT_GT(p.r, 240) << path;
                ASSERT_EQ(p.r, p.g) << path;
                ASSERT_EQ(p.g, p.b) << path;
            }
    }
}

// A border holds left, bottom, right and top widths in x, y, z and w. Opposite sides must add up
// to less than the picture, or no middle would be left to stretch.
TEST(InterfaceArtShapesTest, SliceBordersFitTheirPictures) {
    Resources::ClearCache();
    InterfaceArt::Register();
    struct Case {
        const char* path;
        Vec4 border;
    };
    for (Case c : {Case{InterfaceArt::BUTTON, InterfaceArt::BUTTON_BORDER},
                   Case{InterfaceArt::BUTTON_OUTLINE, InterfaceArt::BUTTON_BORDER},
                   Case{InterfaceArt::BUTTON_SHADOW, InterfaceArt::SHADOW_BORDER},
                   Case{InterfaceArt::PANEL, InterfaceArt::PANEL_BORDER},
                   Case{InterfaceArt::PILL, InterfaceArt::PILL_BORDER}}) {
        auto s = Resources::Load<Sprite>(c.path);
        const Texture2D& t = *s->texture;
        EXPECT_LT(c.border.x + c.border.z, float(t.width())) << c.path;
        EXPECT_LT(c.border.y + c.border.w, float(t.height())) << c.path;
        // The middle strip that stretches is one flat shade across, so stretching shows no seams.
        int y = t.height() / 2;
        // The reference is the first column inside the left border. Alpha along the middle row may
        // differ from it by at most 2 of 255.
        Color32 first = t.GetPixel32(int(c.border.x), y);
        for (int x = int(c.border.x); x < t.width() - int(c.border.z); ++x)
            EXPECT_LE(std::abs(int(t.GetPixel32(x, y).a) - int(first.a)), 2)
                << c.path << " x " << x;
    }
}

TEST(RasterTest, EdgesAreAntiAliasedAndShapesCompositeOver) {
    Raster r(20, 20, Color(1.f, 1.f, 1.f, 0.f));
    // The radius of 6.3 is chosen so that the edge falls inside pixels and does not line up with
    // their borders.
    r.Fill([](Vec2 p) { return sdf::Circle(p, Vec2(10.f), 6.3f); }, Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_FLOAT_EQ(r.At(10, 10).a, 1.f);
    EXPECT_FLOAT_EQ(r.At(0, 0).a, 0.f);
    float edge = r.At(16, 10).a;  // the edge crosses this pixel: its centre is 0.2 px outside
    EXPECT_GT(edge, 0.f);
    EXPECT_LT(edge, 1.f);
    // Half extents of 10 around (10, 10) cover the whole 20 by 20 raster, so this blue lands on
    // the red circle and on the clear ground alike.
    r.Fill([](Vec2 p) { return sdf::RoundBox(p, Vec2(10.f), Vec2(10.f), 0.f); },
           Color(0.f, 0.f, 1.f, 0.5f));
    Color mid = r.At(10, 10);
    // Half blue over opaque red: each channel is 0.5 * 1 + 0.5 * 0 = 0.5, and alpha stays 1.
    EXPECT_NEAR(mid.r, 0.5f, 1e-4f);
    EXPECT_NEAR(mid.b, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(mid.a, 1.f);
    Color outside = r.At(0, 0);  // only the half-transparent box there
    EXPECT_NEAR(outside.a, 0.5f, 1e-4f);
    // Blue stays at full strength because colour is not multiplied by alpha, and the clear white
    // below adds nothing to it.
    EXPECT_NEAR(outside.b, 1.f, 1e-4f);
}

TEST(RasterTest, PolygonDistanceIsSignedWhicheverWayItIsWound) {
    const Vec2 cw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Vec2 ccw[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (auto poly : {std::span<const Vec2>(cw), std::span<const Vec2>(ccw)}) {
        EXPECT_NEAR(sdf::Polygon({5, 5}, poly), -5.f, 1e-4f);
        EXPECT_NEAR(sdf::Polygon({15, 5}, poly), 5.f, 1e-4f);
        // The nearest point is the corner (10, 10), 3 across and 4 up, so the distance is 5. This
        // checks corners, where the distance to one edge alone would be too small.
        EXPECT_NEAR(sdf::Polygon({13, 14}, poly), 5.f, 1e-4f);
    }
}

}  // namespace
}  // namespace vorn::art
