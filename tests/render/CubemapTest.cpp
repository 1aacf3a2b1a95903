#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/Cubemap.h"

namespace vorn {
namespace {

// Each texel's direction leads back to that texel: the faces are laid out the way they are
// sampled, so what is painted at a direction is what a reflection in that direction shows.
TEST(Cubemap, EveryTexelIsWhereItsDirectionSamples) {
    constexpr int N = 8;
    Cubemap cube(N);
    for (int f = 0; f < Cubemap::FACES; ++f)
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
                cube.SetTexel(f, x, y,
                              Color32(uint8_t(f * 40), uint8_t(x * 30), uint8_t(y * 30), 255));
    for (int f = 0; f < Cubemap::FACES; ++f)
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                Color32 c = cube.Sample(Cubemap::Direction(f, float(x), float(y), N));
                EXPECT_EQ(c, Color32(uint8_t(f * 40), uint8_t(x * 30), uint8_t(y * 30), 255))
                    << f << " " << x << " " << y;
            }
}

TEST(Cubemap, FacesPointTheirWay) {
    struct Case {
        int face;
        Vec3 axis;
    };
    for (auto c : {Case{0, {1, 0, 0}}, Case{1, {-1, 0, 0}}, Case{2, {0, 1, 0}}, Case{3, {0, -1, 0}},
                   Case{4, {0, 0, 1}}, Case{5, {0, 0, -1}}}) {
        Vec3 centre = Cubemap::Direction(c.face, 3.5f, 3.5f, 8);
        EXPECT_GT(glm::dot(centre, c.axis), 0.999f) << c.face;
    }
    // Row 0 of a side face is its top: +X's first row looks up.
    EXPECT_GT(Cubemap::Direction(0, 4.f, 0.f, 8).y, 0.5f);
    EXPECT_GT(Cubemap::Direction(4, 7.f, 4.f, 8).x, 0.5f);
}

TEST(Cubemap, PaintedSkyIsLightAboveAndDarkBelow) {
    auto sky = Cubemap::Sky(Color(0.2f, 0.4f, 1.f, 1.f), Color(0.9f, 0.9f, 0.9f, 1.f),
                            Color(0.1f, 0.1f, 0.1f, 1.f), 16);
    Color32 up = sky->Sample({0, 1, 0}), down = sky->Sample({0, -1, 0}),
            level = sky->Sample({1, 0.01f, 0});
    EXPECT_GT(up.b, 240);
    EXPECT_LT(up.r, 70);
    EXPECT_LT(down.r, 40);
    EXPECT_GT(level.r, 170);
    // Painting bumps the version a GPU copy follows.
    auto v = sky->version();
    sky->SetTexel(2, 0, 0, Color32(1, 2, 3, 255));
    EXPECT_NE(sky->version(), v);
}

TEST(Cubemap, BadSizesAreClampedWithAnError) {
    LogCapture log;
    Cubemap zero(0);
    EXPECT_EQ(zero.faceSize(), 1);
    Cubemap huge(1 << 20);
    EXPECT_EQ(huge.faceSize(), Cubemap::MAX_FACE_SIZE);
    EXPECT_EQ(log.Count("outside 1.."), 2);
    // Out-of-range writes and faces are ignored.
    zero.SetTexel(7, 0, 0, Color32(9, 9, 9, 9));
    zero.SetTexel(0, 5, 0, Color32(9, 9, 9, 9));
    EXPECT_TRUE(zero.Face(6).empty());
    EXPECT_EQ(zero.Face(0)[0], Color32(0, 0, 0, 255));
}

}  // namespace
}  // namespace vorn
