/*
 * Checks PNG decoding and encoding against a folder of sample images, generated gradients and
 * deliberately damaged files. Good input has to come back with the right size and pixels, while
 * bad input has to give an error text and no image. Most damaged files start from one valid
 * sample, with checksums recomputed where the test is about the header values themselves. The
 * texture tests at the end go through the same format and also cover the row order, which is
 * flipped between file and texture.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
// An absolute path, so the tests that read samples need this folder on the machine that runs them.
const fs::path SUITE = "/work/shared/testdata/pngsuite";

// A file that cannot be opened gives an empty vector, not an error, so a missing sample shows up
// as a failed decode.
std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(SUITE))
        if (e.path().extension() == ".png") out.push_back(e.path());
    // Directory iteration has no specified order; sorting makes the tests visit files in the same
    // order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// Writes v with its highest byte first, as PNG stores integers: 0x01020304 becomes 01 02 03 04.
// The caller must make sure that four bytes exist from the given offset, as nothing is checked
// here.
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Rewrites the IHDR size and its CRC so only the declared size is wrong.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // The 8-byte signature, 4-byte chunk length and 4-byte chunk type come first, so the width
    // starts at byte 16 and the height at byte 20.
    PutBe32(png, 16, w);
    PutBe32(png, 20, h);
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from byte 12.
    // It is stored right after them, at 12 + 17 = 29.
    uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    PutBe32(png, 29, crc);
    return png;
}

// Gives each channel its own pattern, so swapped channels or shifted rows show up in a comparison.
// Values wrap at 256: at x = 200, y = 100 the alpha is 255 - 300 = -45, stored as 211.
std::vector<Color32> Gradient(int w, int h) {
    std::vector<Color32> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] =
                Color32(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(255 - x - y));
    return px;
}

TEST(Png, EverySuiteImageDecodesToItsDeclaredSize) {
    auto files = SuiteFiles();
    // Keeps the loop from passing on an empty or half-filled folder.
    ASSERT_GT(files.size(), 40u);
    for (auto& f : files) {
        auto bytes = ReadFile(f);
        auto header = Png::ReadHeader(bytes);
        ASSERT_TRUE(header) << f;
        auto result = Png::Decode(bytes);
        ASSERT_TRUE(result) << f << ": " << result.error;
        EXPECT_EQ(result.image->width, 32) << f;
        EXPECT_EQ(result.image->height, 32) << f;
        EXPECT_EQ(result.image->pixels.size(), 32u * 32u) << f;
    }
}

TEST(Png, InterlacedSuiteImagesDecodeToTheSamePixelsAsTheirPlainTwins) {
    int compared = 0;
    for (auto& f : SuiteFiles()) {
        std::string name = f.filename().string();
        // An interlaced file is named after its plain twin with an extra leading i, so
        // ibasn0g08.png is compared with basn0g08.png. Files without a twin are skipped.
        if (name[0] != 'i') continue;
        fs::path twin = SUITE / name.substr(1);
        if (!fs::exists(twin)) continue;
        auto a = Png::Decode(ReadFile(f));
        auto b = Png::Decode(ReadFile(twin));
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a.image->pixels, b.image->pixels) << name;
        ++compared;
    }
    // Because files can be skipped, the count proves that real comparisons took place.
    EXPECT_GT(compared, 20);
}

TEST(Png, GrayAndPaletteImagesExpandToOpaqueRgba) {
    auto gray = Png::Decode(ReadFile(SUITE / "basn0g08.png"));
    ASSERT_TRUE(gray);
    for (auto& p : gray.image->pixels) {
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
        EXPECT_EQ(p.a, 255);
    }
    // basn0g08 is a ramp: the first row starts black.
    EXPECT_EQ(gray.image->pixels[0].r, 0);
    auto rgba = Png::Decode(ReadFile(SUITE / "basn6a08.png"));
    ASSERT_TRUE(rgba);
    // A set keeps distinct values, so its size is the number of different alpha levels in the
    // image.
    std::set<int> alphas;
    for (auto& p : rgba.image->pixels) alphas.insert(p.a);
    EXPECT_GT(alphas.size(), 8u);  // real alpha, not a filler
}

TEST(Png, EncodeDecodeKeepsEveryPixelForEachSetting) {
    auto px = Gradient(37, 23);
    // The fields are compression level, row filters and strategy. Level 0 stores the data
    // uncompressed and 9 is zlib's strongest, so both ends of the range are covered.
    const PngEncodeOptions settings[] = {{1, PNG_FILTERS_UP, PngStrategy::Rle},
                                         {6, PNG_FILTERS_ALL, PngStrategy::Default},
                                         {0, PNG_FILTERS_NONE, PngStrategy::Default},
                                         {3, PNG_FILTERS_SUB, PngStrategy::Filtered},
                                         {9, PNG_FILTERS_PAETH, PngStrategy::HuffmanOnly}};
    for (auto& s : settings) {
        auto bytes = Png::Encode(37, 23, px, s);
        ASSERT_FALSE(bytes.empty());
        auto back = Png::Decode(bytes);
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.image->width, 37);
        EXPECT_EQ(back.image->height, 23);
        EXPECT_EQ(back.image->pixels, px) << "level " << s.level;
    }
}

TEST(Png, ParallelDeflateWritesAnOrdinaryPngWithEveryPixel) {
    // Odd sizes put the seams mid-image and leave the last piece short; 3 rows cannot fill four
    // pieces at all.
    for (auto [w, h] : {std::pair{517, 301}, std::pair{1024, 1024}, std::pair{300000, 3}}) {
        auto px = Gradient(w, h);
        PngEncodeOptions parallel{1, PNG_FILTERS_NONE, PngStrategy::Default, 7};
        // A threshold of 1 pixel sends each of these sizes through the parallel path; 0 gives the
        // single-stream file it is measured against.
        parallel.parallelMinPixels = 1;
        PngEncodeOptions single = parallel;
        single.parallelMinPixels = 0;
        auto a = Png::Encode(w, h, px, parallel);
        auto b = Png::Encode(w, h, px, single);
        ASSERT_FALSE(a.empty());
        // The limits are passed explicitly to make room for the 300000-pixel-wide image.
        auto back = Png::Decode(
            a,
            PngLimits{.maxWidth = 400000, .maxHeight = 4096, .maxDecodedBytes = size_t(1) << 30});
        ASSERT_TRUE(back) << back.error << " " << w << "x" << h;
        EXPECT_EQ(back.image->pixels, px) << w << "x" << h;
        // Losing matches across three seams costs next to nothing.
        EXPECT_LT(double(a.size()), double(b.size()) * 1.02 + 256) << w << "x" << h;
        // The same bytes every time, whatever the threads did.
        EXPECT_EQ(a, Png::Encode(w, h, px, parallel));
    }
}

TEST(Png, EncodeRefusesPixelCountsThatDoNotMatchTheSize) {
    auto px = Gradient(4, 4);
    // 16 pixels do not fill 4 x 5 = 20. A 0 x 0 image is refused too, although its pixel count of
    // zero does match.
    EXPECT_TRUE(Png::Encode(4, 5, px).empty());
    EXPECT_TRUE(Png::Encode(0, 0, {}).empty());
}

// One kind of damage: the function gets its own copy of a valid file and returns the bytes to
// decode. The name also becomes the test's name suffix, so it has to be unique and made of
// characters gtest accepts.
struct Corruption {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> make;
};

class PngRefuses : public ::testing::TestWithParam<Corruption> {};

TEST_P(PngRefuses, CorruptInputWithAnErrorAndNoImage) {
    auto bytes = GetParam().make(ReadFile(SUITE / "basn6a08.png"));
    auto result = Png::Decode(bytes);
    // Both halves matter to callers: the result converts to false, and the error text says why.
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t keep) {
    // The minimum stops resize from growing a short file, which would pad it with zeros instead of
    // cutting it.
    b.resize(std::min(keep, b.size()));
    return b;
}

// The cut points follow the format: the signature ends at byte 8, and the header chunk takes 4 + 4
// + 13 + 4 = 25 more, ending at 33. The closing IEND chunk has no data and is 12 bytes long, so
// dropping 12 removes just that.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngRefuses,
    ::testing::Values(
        Corruption{"Empty", [](auto) { return std::vector<uint8_t>{}; }},
        Corruption{"SignatureOnly", [](auto b) { return Truncated(b, 8); }},
        Corruption{"HeaderOnly", [](auto b) { return Truncated(b, 33); }},
        Corruption{"CutInImageData", [](auto b) { return Truncated(b, b.size() / 2); }},
        Corruption{"MissingEnd", [](auto b) { return Truncated(b, b.size() - 12); }},
        Corruption{"BadSignature",
                   [](auto b) {
                       b[1] = 'Q';
                       return b;
                   }},
        Corruption{"HeaderChecksum",
                   [](auto b) {
                       // Damages the stored CRC alone; the header values stay valid, so the
                       // refusal must come from the checksum.
                       b[29] ^= 0xff;
                       return b;
                   }},
        Corruption{"ImageDataFlipped",
                   [](auto b) {
                       // The middle of the file is meant to fall in the compressed image data.
                       b[b.size() / 2] ^= 0x5a;
                       return b;
                   }},
        Corruption{"ZeroWidth", [](auto b) { return WithDeclaredSize(b, 0, 32); }},
        Corruption{"HugeDeclaredSize", [](auto b) { return WithDeclaredSize(b, 100000, 100000); }},
        Corruption{"NegativeLookingSize",
                   [](auto b) { return WithDeclaredSize(b, 0x80000000u, 1); }},
        Corruption{"DeclaredLargerThanData", [](auto b) { return WithDeclaredSize(b, 64, 64); }},
        Corruption{"BitDepthInvalid",
                   [](auto b) {
                       // Byte 24 is the bit depth, and PNG allows 1, 2, 4, 8 or 16. The CRC is
                       // recomputed so that the bad depth, not a checksum mismatch, is what gets
                       // refused.
                       b[24] = 7;
                       PutBe32(b, 29, uint32_t(crc32(0, b.data() + 12, 17)));
                       return b;
                   }},
        Corruption{"Garbage",
                   [](auto) {
                       std::vector<uint8_t> g(4096);
                       // The first byte is 7, whereas a PNG starts with 137, so the signature
                       // already fails.
                       for (size_t i = 0; i < g.size(); ++i) g[i] = uint8_t(i * 131 + 7);
                       return g;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Png, DeclaredSizeAboveTheLimitIsRefusedBeforeDecoding) {
    PngLimits limits;
    limits.maxWidth = 2048;
    limits.maxHeight = 2048;
    // One pixel over the width limit is refused and exactly 2048 passes, so the limit is
    // inclusive.
    auto big = Png::Encode(2049, 1, std::vector<Color32>(2049));
    ASSERT_FALSE(big.empty());
    EXPECT_FALSE(Png::Decode(big, limits));
    auto ok = Png::Encode(2048, 1, std::vector<Color32>(2048));
    EXPECT_TRUE(Png::Decode(ok, limits));
}

TEST(Png, ImagesAboveTheMemoryBudgetAreRefused) {
    auto bytes = Png::Encode(64, 64, std::vector<Color32>(64 * 64));
    PngLimits limits;
    // 64 x 64 pixels at 4 bytes each need 16384 bytes. A budget of 16383 is refused and 16384 is
    // enough.
    limits.maxDecodedBytes = 64 * 64 * 4 - 1;
    auto result = Png::Decode(bytes, limits);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("budget"), std::string::npos);
    limits.maxDecodedBytes = 64 * 64 * 4;
    EXPECT_TRUE(Png::Decode(bytes, limits));
}

TEST(Texture2DPng, RoundTripKeepsRowsInTextureOrder) {
    Texture2D t(3, 2, TextureFormat::RGBA32, false);
    t.SetPixel32(0, 0, Color32(255, 0, 0, 255));  // bottom left
    t.SetPixel32(2, 1, Color32(0, 0, 255, 128));  // top right
    auto png = t.EncodeToPNG();
    // The file's first row is the top row.
    auto file = Png::Decode(png);
    ASSERT_TRUE(file);
    // Index 2 is the file's first row, third column, which is (2, 1) in the texture. Index 3
    // starts the second row and matches (0, 0), because texture row 0 is the bottom one.
    EXPECT_EQ(file.image->pixels[2], Color32(0, 0, 255, 128));
    EXPECT_EQ(file.image->pixels[3], Color32(255, 0, 0, 255));

    // Starts at 1 x 1, so loading has to resize the texture as well as fill it.
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(std::vector<Color32>(back.GetPixels32().begin(), back.GetPixels32().end()),
              std::vector<Color32>(t.GetPixels32().begin(), t.GetPixels32().end()));
}

TEST(Texture2DPng, FailedLoadLeavesTheTextureAsItWas) {
    Texture2D t(2, 2);
    t.Fill(Color32(1, 2, 3, 4));
    uint64_t v = t.version();
    std::vector<uint8_t> junk(100, 7);
    std::string error;
    EXPECT_FALSE(t.LoadImage(junk, {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.GetPixel32(1, 1), Color32(1, 2, 3, 4));
    // The version is unchanged too, so code that watches it sees no pixel change after a failed
    // load.
    EXPECT_EQ(t.version(), v);
}

}  // namespace
}  // namespace vorn
