#include <gtest/gtest.h>
#include <zlib.h>

#include "TestCar.h"
#include "engine/Base64.h"
#include "engine/Prefs.h"
#include "engine/render/Png.h"
#include "garage/TextureSerializer.h"

namespace vorn::testing {
namespace {

std::vector<uint8_t> SmallPng(int w = 8, int h = 8) {
    std::vector<Color32> px(size_t(w) * h, Color32(10, 20, 30, 255));
    return Png::Encode(w, h, px);
}

// A valid header declaring another size (CRC fixed), followed by the small image's data.
std::vector<uint8_t> DeclaringSize(uint32_t w, uint32_t h) {
    auto png = SmallPng();
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    put(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

std::string Decals(const std::vector<std::string>& encoded) {
    std::string joined;
    for (size_t i = 0; i < encoded.size(); ++i) joined += (i ? "_" : "") + encoded[i];
    return "3|P|0|0.5|[True-" + joined + "]";
}

struct Hostile {
    const char* name;
    std::function<std::string()> make;
    const char* why;  // fragment of the logged reason
};

class UntrustedTuningState : public TuningFixture, public ::testing::WithParamInterface<Hostile> {};

TEST_P(UntrustedTuningState, IsRefusedWithTheLoggedLineAndTheLastAppliedLook) {
    auto* t = Spawn(TestCarOptions{5, 1, true, false});
    ApplyBaseline(t);
    auto shown = Texture2D::Create(2, 2);
    t->decalState.hasDecals = true;
    t->decalState.textures = {shown};
    log->Clear();
    const std::string input = GetParam().make();
    t->ApplyTuningState(input);
    EXPECT_TRUE(log->Contains("Car : Cannot deserrialize tuning state "))
        << log->Joined().substr(0, 2000);
    EXPECT_TRUE(log->Contains(GetParam().why)) << log->Joined().substr(0, 2000);
    ExpectBaseline(t);
    ASSERT_EQ(t->decalState.textures.size(), 1u);
    EXPECT_EQ(t->decalState.textures[0], shown);
}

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
                    return Decals({big, big, big});
                },
                "memory budget"},
        Hostile{"TooManyTextures",
                [] {
                    return Decals(std::vector<std::string>(
                        CarTuningController::MAX_DECAL_TEXTURES + 1, Base64Encode(SmallPng())));
                },
                "at most"},
        Hostile{"TruncatedPng",
                [] {
                    auto png = SmallPng(32, 32);
                    png.resize(png.size() * 2 / 3 / 3 * 3);
                    return Decals({Base64Encode(png)});
                },
                "does not decode"},
        Hostile{"CorruptPng",
                [] {
                    auto png = SmallPng(32, 32);
                    png[png.size() / 2] ^= 0xa5;
                    return Decals({Base64Encode(png)});
                },
                "does not decode"},
        Hostile{"DeclaredLargerThanItsData",
                [] { return Decals({Base64Encode(DeclaringSize(512, 512))}); }, "does not decode"},
        Hostile{"TooShortForAHeader", [] { return Decals({"iVBORw0KGgo="}); }, "too short"},
        Hostile{"NotAPng", [] { return Decals({Base64Encode(std::vector<uint8_t>(64, 'x'))}); },
                "not a PNG"},
        Hostile{"OverLongString",
                [] {
                    std::string s = "3|P|0|0.5|[False-]";
                    s.resize(CarTuningController::MAX_TUNING_STATE_LENGTH + 1, 'A');
                    return s;
                },
                "above the limit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureSerializer, RefusesOversizedAndCorruptTexturesWithAReason) {
    std::string error;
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
    std::string longText(TextureSerializer::MAX_ENCODED_LENGTH + 4, 'A');
    EXPECT_EQ(TextureSerializer::Base64ToTexture2D(longText, &error), nullptr);
    EXPECT_NE(error.find("too long"), std::string::npos);
}

TEST(TextureSerializer, ReadsTheSizeFromTheHeaderBytes) {
    auto png = SmallPng(300, 2);
    int w = 0, h = 0;
    ASSERT_TRUE(TextureSerializer::GetImageSize(png, w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(TextureSerializer::ReadInt(png, 18), 300);
    std::vector<uint8_t> shortData(23);
    EXPECT_FALSE(TextureSerializer::GetImageSize(shortData, w, h));
    EXPECT_EQ(TextureSerializer::ReadInt(shortData, 22), std::nullopt);
    EXPECT_EQ(TextureSerializer::ReadInt(shortData, 1u << 31), std::nullopt);
}

TEST(TextureSerializer, DecodesAtTheLargestAllowedSize) {
    Texture2D t(TextureSerializer::MAX_SIZE, 4, TextureFormat::RGBA32, false);
    t.SetPixel32(TextureSerializer::MAX_SIZE - 1, 3, Color32(1, 2, 3, 4));
    auto back = TextureSerializer::Base64ToTexture2D(TextureSerializer::Texture2DToBase64(t));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixel32(TextureSerializer::MAX_SIZE - 1, 3), Color32(1, 2, 3, 4));
}

}  // namespace
}  // namespace vorn::testing
