// The run-aware deflater: whatever it is given, an ordinary inflate gives the same bytes back.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/render/FastPngDeflate.h"

namespace vorn {
namespace {

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z, size_t size, bool& ok) {
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::vector<uint8_t> out(size + 1);
    size_t got = 0;
    ok = libdeflate_zlib_decompress(d.get(), z.data(), z.size(), out.data(), out.size(), &got) ==
         LIBDEFLATE_SUCCESS;
    out.resize(got);
    return out;
}

struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

TEST(FastPngDeflate, InflatesBackToTheSameBytes) {
    std::mt19937 rng(7);
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"one byte", [] { return std::vector<uint8_t>{42}; }},
        {"three equal bytes", [] { return std::vector<uint8_t>(3, 9); }},
        // Longer than the window and than any match: the run path alone.
        {"five megabytes of zeros", [] { return std::vector<uint8_t>(5 << 20, 0); }},
        {"noise",
         [&] {
             std::vector<uint8_t> v(300000);
             for (auto& b : v) b = uint8_t(rng());
             return v;
         }},
        // Runs of every length round the match limits, of the byte before and of others.
        {"runs of every length",
         [&] {
             std::vector<uint8_t> v;
             for (int len = 1; len < 600; ++len) v.insert(v.end(), size_t(len), uint8_t(len % 3));
             return v;
         }},
        // A block repeated at distances up to and past the window: far matches and misses.
        {"repeats near the window",
         [&] {
             std::vector<uint8_t> block(700), v;
             for (auto& b : block) b = uint8_t(rng());
             for (int gap : {100, 4000, 32000, 32500, 32768, 40000}) {
                 v.insert(v.end(), block.begin(), block.end());
                 for (int i = 0; i < gap; ++i) v.push_back(uint8_t(rng() % 4));
             }
             return v;
         }},
        // Counts growing like Fibonacci numbers want codes longer than deflate allows.
        {"skewed symbol counts",
         [&] {
             std::vector<uint8_t> v;
             uint32_t a = 1, b = 1;
             for (int s = 0; s < 27; ++s) {
                 v.insert(v.end(), a, uint8_t(s * 9));
                 const uint32_t c = a + b;
                 a = b, b = c;
             }
             std::shuffle(v.begin(), v.end(), rng);
             return v;
         }},
        // Painted-layer rows: long transparent runs around short filtered strokes.
        {"sparse rows",
         [&] {
             std::vector<uint8_t> v(4097 * 300, 0);
             for (size_t r = 0; r < 300; ++r)
                 for (size_t x = 1000 + r % 50; x < 1400; ++x)
                     v[r * 4097 + x] = x % 4 == 3 ? uint8_t(255) : uint8_t(r * x % 7);
             return v;
         }},
    };
    for (const Case& c : cases) {
        const auto data = c.make();
        for (int effort : {1, 6, 9}) {
            SCOPED_TRACE(std::string(c.name) + ", effort " + std::to_string(effort));
            const auto z = fastpng::ZlibCompressRuns(data, effort);
            ASSERT_GE(z.size(), 6u);
            bool ok = false;
            const auto back = Inflate(z, data.size(), ok);
            ASSERT_TRUE(ok);
            EXPECT_TRUE(back == data);
        }
    }
}

TEST(FastPngDeflate, PacksRunsTightlyAndNoiseWithoutMuchGrowth) {
    // A megabyte of zeros packs to a few bits per longest match; noise grows by at most a little.
    EXPECT_LT(fastpng::ZlibCompressRuns(std::vector<uint8_t>(1 << 20, 0), 6).size(), 2000u);
    std::mt19937 rng(1);
    std::vector<uint8_t> noise(100000);
    for (auto& b : noise) b = uint8_t(rng());
    EXPECT_LT(fastpng::ZlibCompressRuns(noise, 6).size(), noise.size() * 103 / 100);
}

}  // namespace
}  // namespace vorn
