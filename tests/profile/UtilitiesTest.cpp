/*
 * Checks three small helpers: a layer test on a 32-bit mask, an action delayed by one frame, and a
 * sprite made from a whole texture. The delayed action needs the engine fixture, since it runs
 * when a frame is stepped; the others are called directly.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/Utilities.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(Utilities, MaskContainsExactlyItsSetLayers) {
    struct Case {
        int32_t mask;
        int layer;
        bool contains;
    };
    // 0b1010 has bits 1 and 3 set, and INT32_MIN has just bit 31. With mask -1 every bit is set,
    // so layers -1 and 32 can read false only through a range check, not through the shift.
    for (Case c : {Case{0b1010, 1, true}, Case{0b1010, 3, true}, Case{0b1010, 0, false},
                   Case{0b1010, 2, false}, Case{INT32_MIN, 31, true}, Case{INT32_MAX, 31, false},
                   Case{-1, 0, true}, Case{-1, -1, false}, Case{-1, 32, false}}) {
        EXPECT_EQ(Utilities::IsMaskContainsLayer(c.mask, c.layer), c.contains)
            << c.mask << " layer " << c.layer;
    }
}

class UtilitiesFrames : public testing::EngineFixture {};

TEST_F(UtilitiesFrames, WaitFrameRunsTheActionOnceOnTheNextFrame) {
    int runs = 0;
    Utilities::WaitFrame([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    Frames(1);
    EXPECT_EQ(runs, 1);
    // Three more frames show that the action is dropped after its run and not repeated.
    Frames(3);
    EXPECT_EQ(runs, 1);
}

TEST(Utilities, TextureToSpriteCoversTheWholeTextureAroundItsCentre) {
    auto texture = Texture2D::Create(64, 32);
    auto sprite = Utilities::textureToSprite(texture);
    ASSERT_TRUE(sprite);
    // The sprite refers to the same texture object, not to a copy of its pixels.
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->rect.x, 0.f);
    EXPECT_EQ(sprite->rect.y, 0.f);
    EXPECT_EQ(sprite->rect.width, 64.f);
    EXPECT_EQ(sprite->rect.height, 32.f);
    EXPECT_EQ(sprite->pivot, Vec2(0.5f, 0.5f));
    EXPECT_EQ(Utilities::textureToSprite(nullptr), nullptr);
}

}  // namespace
}  // namespace vorn
