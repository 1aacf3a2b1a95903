/*
 * Checks that unusable decal images and tuning strings are refused with a logged reason, and that
 * valid PNGs still decode. Small builders make PNG bytes with one thing wrong, Decals wraps them
 * in a tuning string, and a parameterised test applies that string to a car that already has a
 * known look, which must survive. The later tests call TextureSerializer directly, using files
 * written by libpng to show that the bound on image data is not too tight for real formats.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "TestCar.h"
#include "engine/Base64.h"
#include "engine/Prefs.h"
#include "engine/render/Png.h"
#include "garage/TextureSerializer.h"
#include "support/HostilePng.h"

namespace vorn::testing {
namespace {

// A well-formed image of one colour, so a case built from it is refused only for what that case
// changes.
std::vector<uint8_t> SmallPng(int w = 8, int h = 8) {
    std::vector<Color32> px(size_t(w) * h, Color32(10, 20, 30, 255));
    return Png::Encode(w, h, px);
}

// A valid header declaring another size (CRC fixed), followed by the small image's data.
std::vector<uint8_t> DeclaringSize(uint32_t w, uint32_t h) {
    auto png = SmallPng();
    // PNG integers are stored high byte first: 2049 is 0x0801 and is written as 00 00 08 01.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    // The 8-byte signature, chunk length and chunk type come first, which puts the width at 16,
    // the height at 20 and the header's CRC at 29.
    put(16, w);
    put(20, h);
    // The CRC covers the 4 type bytes and 13 header bytes starting at 12, so it has to be computed
    // after both sizes are written. With a stale CRC the file could be refused for its checksum
    // instead of its size.
    put(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// An exact image's data, then bytes after the end of its zlib stream.
std::vector<uint8_t> WithBytesAfterTheImageData(uint32_t w, uint32_t h) {
    // Each row is one filter byte, 0 for no filter, and 4 bytes a pixel: 16 x 16 gives 16 x 65 =
    // 1040 bytes.
    std::vector<uint8_t> raw(size_t(h) * (1 + 4 * size_t(w)), 0);
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    // compress takes the buffer's capacity in size and leaves the real length there. The buffer is
    // trimmed to that length so that the extra bytes directly follow the stream.
    uLongf size = uLongf(packed.size());
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    packed.insert(packed.end(), 16, 0x5a);
    return PngWithImageData(w, h, packed);
}

// Textures are separated by an underscore, so {a, b} becomes [True-a_b]. The fields before them
// are well formed.
std::string Decals(const std::vector<std::string>& encoded) {
    std::string joined;
    for (size_t i = 0; i < encoded.size(); ++i) joined += (i ? "_" : "") + encoded[i];
    return "3|P|0|0.5|[True-" + joined + "]";
}

// The input is a function, not a string, so the strings of many megabytes are built only while
// their own test runs and not when the suite is registered.
struct Hostile {
    const char* name;
    std::function<std::string()> make;
    const char* why;  // fragment of the logged reason
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second testing::Test base
// beside the fixture's own.
class UntrustedTuningState : public TuningFixture, public ::testing::WithParamInterface<Hostile> {};

TEST_P(UntrustedTuningState, IsRefusedWithTheLoggedLineAndTheLastAppliedLook) {
    auto* t = Spawn(TestCarOptions{5, 1, true, false});
    ApplyBaseline(t);
    // The texture is put in place by hand so the pointer comparison at the end notices any
    // replacement, even one with equal pixels.
    auto shown = Texture2D::Create(2, 2);
    t->decalState.hasDecals = true;
    t->decalState.textures = {shown};
    // Drops what the setup logged, so the checks below can only match lines from the refused
    // string.
    log->Clear();
    const std::string input = GetParam().make();
    t->ApplyTuningState(input);
    EXPECT_TRUE(log->Contains("Car : Cannot deserrialize tuning state "))
        << log->Joined().substr(0, 2000);
    EXPECT_TRUE(log->Contains(GetParam().why)) << log->Joined().substr(0, 2000);
    // In the cases built by Decals the leading fields are readable, so code that applied each
    // field as it was parsed would already have changed the car before the textures failed.
    ExpectBaseline(t);
    ASSERT_EQ(t->decalState.textures.size(), 1u);
    EXPECT_EQ(t->decalState.textures[0], shown);
}

// Each name becomes part of a test name, so it must be unique and free of spaces and punctuation.
// The reason fragments matter as much as the refusal, since they show which check stopped the
// input.
INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedTuningState,
    ::testing::Values(
        Hostile{"DeclaredWiderThanTheLimit",
                [] { return Decals({Base64Encode(DeclaringSize(2049, 16))}); }, "above the limit"},
        Hostile{"DeclaredHugeBothWays",
                [] { return Decals({Base64Encode(DeclaringSize(65535, 65535))}); },
                "memory budget"},
        Hostile{"TexturesOverTheMemoryBudget",
                [] {
                    // Three textures of the largest allowed size: each fits, together they do not.
                    std::string big = Base64Encode(DeclaringSize(2048, 2048));
                    // As RGBA pixels each one declares 2048 x 2048 x 4 bytes = 16 MiB, 48 MiB
                    // together. The data behind the headers is only that of an 8 x 8 image, so the
                    // budget must be judged from the headers, before decoding.
                    return Decals({big, big, big});
                },
                "memory budget"},
        Hostile{"TooManyTextures",
                [] {
                    // Every texture is a good one, which leaves their number, one over the limit,
                    // as the only fault.
                    return Decals(std::vector<std::string>(
                        CarTuningController::MAX_DECAL_TEXTURES + 1, Base64Encode(SmallPng())));
                },
                "at most"},
        Hostile{"TruncatedPng",
                [] {
                    auto png = SmallPng(32, 32);
                    // Keeps about two thirds, rounded down to a multiple of 3 so the base64 text
                    // needs no padding: 110 bytes would become 73, then 72.
                    png.resize(png.size() * 2 / 3 / 3 * 3);
                    return Decals({Base64Encode(png)});
                },
                "does not decode"},
        Hostile{"CorruptPng",
                [] {
                    auto png = SmallPng(32, 32);
                    // XOR with a non-zero value always changes the byte, whatever the encoder put
                    // there.
                    png[png.size() / 2] ^= 0xa5;
                    return Decals({Base64Encode(png)});
                },
                "does not decode"},
        Hostile{"DeclaredLargerThanItsData",
                [] { return Decals({Base64Encode(DeclaringSize(512, 512))}); }, "does not decode"},
        Hostile{"TinyDecalWhoseDataInflatesFar",
                [] { return Decals({Base64Encode(TinyPngInflatingFar(size_t(1) << 20))}); },
                "image data is larger than an image of its size can need"},
        Hostile{"FifteenMegabyteStringOfOneInflatingDecal",
                [] { return Decals({Base64Encode(TinyPngInflatingFar(size_t(11) << 20))}); },
                "image data is larger than an image of its size can need"},
        Hostile{"DecalDataRunningPastItsDeclaredSize",
                // Within what 256 x 256 can need, but it inflates to a thousand times that.
                [] {
                    return Decals(
                        {Base64Encode(PngWithImageData(256, 256, InflatingZeros(300 << 10)))});
                },
                "image data runs past the declared size"},
        Hostile{"BytesAfterTheImageData",
                [] { return Decals({Base64Encode(WithBytesAfterTheImageData(16, 16))}); },
                "bytes follow the end of the image data"},
        Hostile{"SixteenMegabytesOfFieldSeparators",
                [] { return std::string(CarTuningController::MAX_TUNING_STATE_LENGTH, '|'); },
                "body colour is not a number"},
        Hostile{"SixteenMegabytesOfTextureSeparators",
                [] {
                    // Fills the string to exactly the allowed length, closing bracket included, so
                    // it passes the length check and has to be refused for its texture count.
                    std::string s = "3|P|0|0.5|[True-";
                    s.resize(CarTuningController::MAX_TUNING_STATE_LENGTH - 1, '_');
                    return s + "]";
                },
                "at most"},
        Hostile{"TooShortForAHeader", [] { return Decals({"iVBORw0KGgo="}); }, "too short"},
        Hostile{"NotAPng", [] { return Decals({Base64Encode(std::vector<uint8_t>(64, 'x'))}); },
                "not a PNG"},
        Hostile{"OverLongString",
                [] {
                    // One character too many. With the case above that is exactly at the limit,
                    // this pins the limit from both sides.
                    std::string s = "3|P|0|0.5|[False-]";
                    s.resize(CarTuningController::MAX_TUNING_STATE_LENGTH + 1, 'A');
                    return s;
                },
                "above the limit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureSerializer, RefusesOversizedAndCorruptTexturesWithAReason) {
    std::string error;
    // The error string is shared by all the calls here, so each check of its text must come right
    // after the call it belongs to.
    EXPECT_EQ(TextureSerializer::Base64ToTexture2D(Base64Encode(DeclaringSize(4096, 1)), &error),
              nullptr);
    EXPECT_NE(error.find("limit"), std::string::npos);
    EXPECT_EQ(TextureSerializer::Base64ToTexture2D("not base64!", &error), nullptr);
    EXPECT_EQ(TextureSerializer::Base64ToTexture2D("", &error), nullptr);
    // The size read from the low 16 bits would be 16 x 16; the full header says otherwise.
    EXPECT_EQ(
        TextureSerializer::Base64ToTexture2D(Base64Encode(DeclaringSize(0x10010, 0x10010)), &error),
        nullptr);
    EXPECT_NE(error.find("limit"), std::string::npos);
    // Four more characters are one whole base64 group and 'A' is a valid digit, so the length is
    // what gets reported.
    std::string longText(TextureSerializer::MAX_ENCODED_LENGTH + 4, 'A');
    EXPECT_EQ(TextureSerializer::Base64ToTexture2D(longText, &error), nullptr);
    EXPECT_NE(error.find("too long"), std::string::npos);
}

TEST(TextureSerializer, ReadsTheSizeFromTheHeaderBytes) {
    // 300 is 0x012C and needs two bytes, so reading only the lowest byte would give 44.
    auto png = SmallPng(300, 2);
    int w = 0, h = 0;
    ASSERT_TRUE(TextureSerializer::GetImageSize(png, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 2);
    // The width occupies bytes 16 to 19. Reading at 18 gives 0x012C, which shows that ReadInt
    // takes two bytes, high one first.
    EXPECT_EQ(TextureSerializer::ReadInt(png, 18), 300);
    // The height ends at byte 23, so a buffer needs 24 bytes and this one is a byte short. ReadInt
    // at 22 fails for the same reason: its second byte would be index 23.
    std::vector<uint8_t> shortData(23);
    EXPECT_FALSE(TextureSerializer::GetImageSize(shortData, w, h));
    EXPECT_EQ(TextureSerializer::ReadInt(shortData, 22), std::nullopt);
    EXPECT_EQ(TextureSerializer::ReadInt(shortData, 1u << 31), std::nullopt);
}

// Files from another encoder (libpng itself) in every pixel format and with interlacing: the
// bound on the image data must fit each of them exactly.
struct FormatCase {
    const char* name;
    int colorType, depth, interlace, width, height;
};

// Returns a complete PNG of the given format in memory. The chunks must be written in this order:
// header and palette, then rows, then the end.
std::vector<uint8_t> WriteWithLibpng(const FormatCase& c) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    // The callback is a plain function pointer and cannot capture, so it gets the output vector
    // back through the io pointer. Flushing has nothing to do in memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(c.width), png_uint_32(c.height), c.depth, c.colorType,
                 c.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {png_byte(i), png_byte(255 - i), png_byte(i / 2)};
    // A palette image needs its colours set before png_write_info. Depth 4 gets 16 entries and
    // depth 8 all 256, so every index the row pattern produces exists.
    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), 1 << c.depth);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Adding 7 rounds up to whole bytes: 13 grey pixels of 1 bit take (13 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (size_t(c.width) * size_t(channels) * size_t(c.depth) + 7) / 8;
    std::vector<std::vector<png_byte>> rows(size_t(c.height), std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rowBytes; ++x) rows[y][x] = png_byte((x * 7 + y * 13) & 0xff);
        pointers.push_back(rows[y].data());
    }
    // Takes full-width rows even for interlaced files, because libpng splits them into the Adam7
    // passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// GoogleTest finds this overload by argument type and prints the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PixelFormat, DecodesWithinTheBoundOnItsImageData) {
    const FormatCase& c = GetParam();
    std::string error;
    auto texture = TextureSerializer::Base64ToTexture2D(Base64Encode(WriteWithLibpng(c)), &error);
    // A null texture here means a valid file was refused, and the error text tells which check did
    // it.
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->width(), c.width);
    EXPECT_EQ(texture->height(), c.height);
}

// Odd sizes leave part-filled bytes and uneven Adam7 passes. A 1 x 1 image has a pixel only in the
// first pass and a 2 x 1 image only in passes 1 and 6, so the bound must cope with empty passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelFormat,
    ::testing::Values(
        FormatCase{"Rgba8", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, 33, 17},
        FormatCase{"Rgba8Interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7, 33, 17},
        FormatCase{"Rgba16Interlaced", PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_ADAM7, 5, 3},
        FormatCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, 31, 9},
        FormatCase{"Gray1", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE, 13, 5},
        FormatCase{"Gray2Interlaced", PNG_COLOR_TYPE_GRAY, 2, PNG_INTERLACE_ADAM7, 9, 11},
        FormatCase{"Gray16", PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE, 7, 7},
        FormatCase{"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, 6, 4},
        FormatCase{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, PNG_INTERLACE_NONE, 11, 3},
        FormatCase{"Palette8Interlaced", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_ADAM7, 2, 1},
        FormatCase{"OnePixelInterlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureSerializer, DecodesAtTheLargestAllowedSize) {
    Texture2D t(TextureSerializer::MAX_SIZE, 4, TextureFormat::RGBA32, false);
    // Marks the last pixel of the last row with four different channel values, so a lost column, a
    // flipped image or swapped channels would show.
    t.SetPixel32(TextureSerializer::MAX_SIZE - 1, 3, Color32(1, 2, 3, 4));
    auto back = TextureSerializer::Base64ToTexture2D(TextureSerializer::Texture2DToBase64(t));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixel32(TextureSerializer::MAX_SIZE - 1, 3), Color32(1, 2, 3, 4));
}

}  // namespace
}  // namespace vorn::testing
