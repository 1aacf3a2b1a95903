// The libdeflate PNG path: what it writes any decoder reads, what it reads matches libpng, and
// files it cannot vouch for are left to libpng or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/render/FastPng.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "support/HostilePng.h"

namespace vorn {
namespace {

// Transparent with painted blobs and a noisy corner: every row filter gets used.
std::vector<Color32> Picture(int w, int h) {
    std::vector<Color32> px(size_t(w) * h);
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color32& p = px[size_t(y) * w + x];
            if ((x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < w * h / 16)
                p = Color32(200, uint8_t(y), 40, 255);
            else if (x > w * 3 / 4 && y < h / 4)
                p = Color32(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
            else if (y % 7 == 0)
                p = Color32(uint8_t(x), uint8_t(x), uint8_t(x), 128);
        }
    return px;
}

TEST(FastPng, RoundTripsAndLibpngReadsTheSamePixels) {
    // Our own deflater's levels and one of libdeflate's.
    for (auto [bottomFirst, level] : {std::pair{false, 6}, {true, 6}, {true, 1}, {true, 10}}) {
        SCOPED_TRACE(level);
        const int w = 97, h = 64;
        auto px = Picture(w, h);
        auto file = FastPng::Encode(w, h, px, level, bottomFirst);
        ASSERT_FALSE(file.empty());
        auto ours = FastPng::TryDecode(file, {}, bottomFirst);
        ASSERT_TRUE(ours && ours->image) << (ours ? ours->error : "not taken");
        EXPECT_EQ(ours->image->pixels, px);
        auto theirs = Png::Decode(file, {}, bottomFirst);
        ASSERT_TRUE(theirs) << theirs.error;
        EXPECT_EQ(theirs.image->pixels, px);
    }
}

TEST(FastPng, DecodesStraightIntoATextureOnlyOnceTheFileIsChecked) {
    const int w = 61, h = 40;
    auto px = Picture(w, h);
    auto file = FastPng::Encode(w, h, px, 6, true);
    Texture2D texture(3, 3);
    auto r = FastPng::TryDecodeInto(file, {}, true, texture);
    ASSERT_TRUE(r && r->error.empty()) << (r ? r->error : "not taken");
    ASSERT_EQ(texture.width(), w);
    ASSERT_EQ(texture.height(), h);
    EXPECT_TRUE(std::equal(px.begin(), px.end(), texture.GetPixels32().begin()));

    // Above the limits: refused before the texture is touched.
    Texture2D untouched(3, 3);
    untouched.Fill(Color32(1, 2, 3, 4));
    PngLimits small;
    small.maxWidth = 32;
    auto refused = FastPng::TryDecodeInto(file, small, true, untouched);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_EQ(untouched.width(), 3);
    EXPECT_EQ(untouched.GetPixel32(1, 1), Color32(1, 2, 3, 4));
}

TEST(FastPng, ReadsLibpngFilesWithEveryFilter) {
    const int w = 64, h = 48;
    auto px = Picture(w, h);
    PngEncodeOptions o;
    o.filters = PNG_FILTERS_ALL;
    o.level = 9;
    o.parallelMinPixels = 0;
    auto file = Png::Encode(w, h, px, o);
    auto ours = FastPng::TryDecode(file, {}, false);
    ASSERT_TRUE(ours && ours->image);
    EXPECT_EQ(ours->image->pixels, px);
}

// An exact image's data, then bytes after the end of its zlib stream.
std::vector<uint8_t> WithBytesAfterTheImageData(uint32_t w, uint32_t h) {
    std::vector<uint8_t> raw(size_t(h) * (1 + 4 * size_t(w)), 0);
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf size = uLongf(packed.size());
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    packed.insert(packed.end(), 16, 0x5a);
    return testing::PngWithImageData(w, h, packed);
}

TEST(FastPng, RefusesWhatItCannotVouchFor) {
    auto good = FastPng::Encode(32, 32, Picture(32, 32), 6, false);
    PngLimits small;
    small.maxWidth = 16;
    auto corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x5a;
    auto truncated = good;
    truncated.resize(good.size() - 20);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        PngLimits limits;
        bool mine;  // an error result rather than "not mine"
    };
    const Case cases[] = {
        {"over the limits", good, small, true},
        {"corrupt chunk", corrupt, {}, true},
        {"truncated", truncated, {}, true},
        {"inflates past its size",
         testing::PngWithImageData(64, 64, testing::InflatingZeros(64 << 10)),
         {},
         true},
        {"bytes after the image data", WithBytesAfterTheImageData(16, 16), {}, true},
        {"not a PNG", std::vector<uint8_t>(64, 'x'), {}, false},
    };
    for (const Case& c : cases) {
        auto r = FastPng::TryDecode(c.file, c.limits, false);
        ASSERT_EQ(r.has_value(), c.mine) << c.name;
        if (r) {
            EXPECT_FALSE(r->image) << c.name;
            EXPECT_FALSE(r->error.empty()) << c.name;
        }
    }
    // A palette image is not this path's: libpng reads it.
    auto grey = FastPng::Encode(4, 4, Picture(4, 4), 6, false);
    grey[8 + 8 + 9] = 3;  // colour type: palette (CRC no longer matters: it is not taken)
    EXPECT_FALSE(FastPng::TryDecode(grey, {}, false).has_value());
}

}  // namespace
}  // namespace vorn
