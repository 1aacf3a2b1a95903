#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "TestCar.h"
#include "engine/Base64.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/render/RenderTexture.h"
#include "garage/TextureSerializer.h"

namespace vorn::testing {
namespace {

class TuningState : public TuningFixture {};

// With nothing under the key the read fails, and the controller falls back to the defaults that
// the template sets: colour 2, wheel set 1, spoiler 1 and hood 0.
TEST_F(TuningState, FirstEnableOfANeverStoredCarLogsTheFailureAndShowsItsDefaults) {
    auto* t = Spawn();
    EXPECT_TRUE(log->Contains("Applying tuning state to Car. State "));
    EXPECT_TRUE(log->Contains("Car : Cannot deserrialize tuning state "));
    EXPECT_EQ(t->ColorIndex, 2);
    EXPECT_EQ(Paint(t), BodyColor(2));
    EXPECT_EQ(t->WheelColor, 0);
    EXPECT_FLOAT_EQ(t->ToneValue, 0.5f);
    EXPECT_FLOAT_EQ(Tint(t).a, 0.5f);
    EXPECT_EQ(t->Number, "PLAYER");
    EXPECT_EQ(PlateText(t), "PLAYER");
    Node* car = t->node();
    EXPECT_FALSE(car->Find("Wheels/Set0")->activeSelf());
    EXPECT_TRUE(car->Find("Wheels/Set1")->activeSelf());
    EXPECT_FALSE(car->Find("Spoiler0")->activeSelf());
    EXPECT_TRUE(car->Find("Spoiler1")->activeSelf());
    EXPECT_TRUE(car->Find("Hood0")->activeSelf());
    EXPECT_FALSE(car->Find("Hood1")->activeSelf());
    // Nothing was stored by the failed read.
    EXPECT_FALSE(Prefs::HasKey(t->PrefsTag()));
}

// The last field is a flag, a dash and then the texture data, so a car without decals ends in
// "[False-]".
TEST_F(TuningState, WritesTheFiveFieldsAndLogsTheString) {
    auto* t = Spawn();
    t->SetCarColor(3);
    t->SetNumber("PLAYER");
    t->SetWheelColor(0);
    t->SetTone(0.5f);
    EXPECT_EQ(t->CreateTuningState(), "3|PLAYER|0|0.5|[False-]");
    EXPECT_TRUE(log->Contains("Car : Serialized tuning state : 3|PLAYER|0|0.5|[False-]"));
}

// Both cars have the same id and so the same key. The second one shows the baseline without any
// call to apply it, because it loads while being spawned.
TEST_F(TuningState, ApplySavesUnderTheHashedKeyOfTheCarIdAndEnableLoadsIt) {
    auto* t = Spawn();
    ApplyBaseline(t);
    EXPECT_EQ(t->PrefsTag(), CarTuningController::TuningPrefsTagOf("testcar"));
    EXPECT_EQ(Prefs::GetString(t->PrefsTag()), "1|BASE|0|0.75|[False-]");
    auto* again = Spawn();
    EXPECT_EQ(again->ColorIndex, 1);
    EXPECT_EQ(again->Number, "BASE");
    EXPECT_FLOAT_EQ(again->ToneValue, 0.75f);
}

struct ToneCase {
    float value;
    const char* text;
};

class ToneFormat : public ::testing::TestWithParam<ToneCase> {};

// Seven digits hide the noise of a float: 0.1f is written as "0.1", and 0.33333334f loses its last
// digit.
TEST_P(ToneFormat, UsesSevenSignificantDigitsWithoutTrailingZeros) {
    EXPECT_EQ(CarTuningController::FormatTone(GetParam().value), GetParam().text);
}

// 0.0001 is still written plainly and 1e-05 is the first case in exponent form. Negative zero
// loses its sign, so equal tones give equal text.
INSTANTIATE_TEST_SUITE_P(Cases, ToneFormat,
                         ::testing::Values(ToneCase{0.5f, "0.5"}, ToneCase{1.f, "1"},
                                           ToneCase{0.f, "0"}, ToneCase{-0.f, "0"},
                                           ToneCase{0.4637681f, "0.4637681"}, ToneCase{0.1f, "0.1"},
                                           ToneCase{0.0001f, "0.0001"}, ToneCase{1e-05f, "1E-05"},
                                           ToneCase{1.234567e-06f, "1.234567E-06"},
                                           ToneCase{0.33333334f, "0.3333333"}));

// A number format with a comma as decimal point. The std::locale built from it owns the facet and
// deletes it, so the plain new needs no matching delete.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ToneLocale, IsWrittenWithADotAndReadWithEitherWhateverTheNumberLocale) {
    // C++ streams follow the global locale; printf-style code follows the C locale, set too
    // when the machine has a comma-decimal one.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // setlocale returns null for a locale the machine lacks, so the names are tried until one is
    // accepted. If none is, the C locale stays as it was and the stream locale alone is changed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    std::string text = CarTuningController::FormatTone(0.25f);
    float dot = 0, comma = 0;
    bool okDot = CarTuningController::ParseTone("0.25", dot);
    bool okComma = CarTuningController::ParseTone("0,25", comma);
    // Both locales are put back before the first check, so neither the failure messages nor later
    // tests run with a comma.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "0.25");
    EXPECT_TRUE(okDot);
    EXPECT_TRUE(okComma);
    EXPECT_FLOAT_EQ(dot, 0.25f);
    EXPECT_FLOAT_EQ(comma, 0.25f);
}

// One input string and the look expected after it. Rejected cases leave out the last four fields,
// which are then zero or null and must not be read.
struct ApplyCase {
    const char* name;
    const char* input;
    bool accepted;
    int color;
    const char* number;
    int wheelColor;
    float tone;
};

// The fixture already derives from the gtest base class, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class ApplyTuningState : public TuningFixture, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTuningState, SetsTheFieldsOrReturnsToTheLastAppliedLook) {
    const ApplyCase& c = GetParam();
    auto* t = Spawn(TestCarOptions{5, 1});
    ApplyBaseline(t);
    // Spawning a car with nothing stored logs the same failure text, which would upset the search
    // for it below.
    log->Clear();
    t->ApplyTuningState(c.input);
    EXPECT_TRUE(log->Contains(std::string("Applying tuning state to Car. State ") + c.input));
    const std::string rejected = std::string("Car : Cannot deserrialize tuning state ") + c.input;
    if (c.accepted) {
        // Searches without the car's name or the input, so a rejection of some other string would
        // be noticed as well.
        EXPECT_FALSE(log->Contains(" : Cannot deserrialize tuning state ")) << log->Joined();
        EXPECT_EQ(t->ColorIndex, c.color);
        EXPECT_EQ(Paint(t), BodyColor(c.color));
        EXPECT_EQ(t->Number, c.number);
        EXPECT_EQ(PlateText(t), c.number);
        EXPECT_EQ(t->WheelColor, c.wheelColor);
        EXPECT_FLOAT_EQ(t->ToneValue, c.tone);
        EXPECT_FLOAT_EQ(Tint(t).a, c.tone);
        EXPECT_FALSE(t->decalState.hasDecals);
    } else {
        EXPECT_TRUE(log->Contains(rejected)) << log->Joined();
        ExpectBaseline(t);
    }
    // Applying never stores anything by itself.
    EXPECT_EQ(Prefs::GetString(t->PrefsTag()), "1|BASE|0|0.75|[False-]");
}

// The car has body colours 0 to 4 and wheel colour 0 alone. A body colour outside the list is
// accepted and keeps the baseline's 1, while a wheel colour outside it rejects the whole string.
// Tones out of range are clamped, but text that is not one plain number is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTuningState,
    ::testing::Values(
        ApplyCase{"Example", "3|PLAYER|0|0.5|[False-]", true, 3, "PLAYER", 0, 0.5f},
        ApplyCase{"BodyColourOutsideListKeepsColour", "7|AB123|0|0.25|[False-]", true, 1, "AB123",
                  0, 0.25f},
        ApplyCase{"NegativeBodyColourKeepsColour", "-1|AB|0|0.25|[False-]", true, 1, "AB", 0,
                  0.25f},
        ApplyCase{"ToneAboveOneClamps", "2|X|0|2|[False-]", true, 2, "X", 0, 1.f},
        ApplyCase{"ToneBelowZeroClamps", "2|X|0|-1|[False-]", true, 2, "X", 0, 0.f},
        ApplyCase{"ToneWithComma", "2|X|0|0,25|[False-]", true, 2, "X", 0, 0.25f},
        ApplyCase{"ToneInExponentForm", "2|X|0|1E-05|[False-]", true, 2, "X", 0, 1e-05f},
        ApplyCase{"BlanksAndSigns", " +4 |X| 0 | 0.5 |[ false -]", true, 4, "X", 0, 0.5f},
        ApplyCase{"EmptyPlate", "0||0|0.5|[False-]", true, 0, "", 0, 0.5f},
        ApplyCase{"FieldsAfterTheFifthIgnored", "2|X|0|0.5|[False-]|junk|more", true, 2, "X", 0,
                  0.5f},
        ApplyCase{"DecalFlagAnyCaseFalse", "2|X|0|0.5|FALSE", true, 2, "X", 0, 0.5f},
        ApplyCase{"FourFields", "3|PLAYER|0|0.5", false}, ApplyCase{"EmptyString", "", false},
        ApplyCase{"WheelColourOutsideList", "3|PLAYER|1|0.5|[False-]", false},
        ApplyCase{"NegativeWheelColour", "3|PLAYER|-1|0.5|[False-]", false},
        ApplyCase{"BodyColourNotANumber", "x|PLAYER|0|0.5|[False-]", false},
        ApplyCase{"BodyColourOverflows", "99999999999|PLAYER|0|0.5|[False-]", false},
        ApplyCase{"WheelColourWithFraction", "3|PLAYER|0.5|0.5|[False-]", false},
        ApplyCase{"ToneNotANumber", "3|PLAYER|0|abc|[False-]", false},
        ApplyCase{"ToneNaN", "3|PLAYER|0|NaN|[False-]", false},
        ApplyCase{"ToneWithBothSeparators", "3|PLAYER|0|0,2.5|[False-]", false},
        ApplyCase{"ToneDoubleSign", "3|PLAYER|0|+-0.5|[False-]", false},
        ApplyCase{"DecalsWithoutTexture", "3|PLAYER|0|0.5|[True-]", false},
        ApplyCase{"DecalNotBase64", "3|PLAYER|0|0.5|[True-@@@@]", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag says there are decals but the data yields no texture, so the string is refused after
// the decal field has been reached.
TEST_F(TuningState, ARejectedStringKeepsTheDecalsThatWereShown) {
    auto* t = Spawn();
    auto tex = Texture2D::Create(4, 4);
    tex->Fill(Color32(9, 8, 7, 255));
    t->decalState.hasDecals = true;
    t->decalState.textures = {tex};
    // Makes the decal part of the last applied look, which is what a refused string falls back to.
    t->Apply();
    t->ApplyTuningState("3|P|0|0.5|[True-AAAA]");
    ASSERT_EQ(t->decalState.textures.size(), 1u);
    // Compares pointers: the same texture object must still be there, not a decoded copy.
    EXPECT_EQ(t->decalState.textures[0], tex);
}

// Fills a texture with repeatable noise; mt19937 gives the same sequence for a seed on all
// platforms. One 32-bit draw makes one pixel, lowest byte first: 0x04030201 becomes red 1, green
// 2, blue 3 and alpha 4.
std::shared_ptr<Texture2D> NoiseTexture(int w, int h, uint32_t seed) {
    auto t = Texture2D::Create(w, h);
    std::mt19937 rng(seed);
    auto* px = t->MutablePixels();
    for (int i = 0; i < w * h; ++i) {
        uint32_t v = rng();
        px[i] = Color32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
    }
    return t;
}

TEST_F(TuningState, DecalTexturesSurviveTheStringPixelForPixel) {
    auto* sender = Spawn();
    // Odd and unequal sides would reveal swapped dimensions or rows padded to a rounder width.
    auto decal = NoiseTexture(61, 37, 5);
    // Fully transparent pixels keep their colour too.
    decal->SetPixel32(0, 0, Color32(200, 100, 50, 0));
    sender->decalState.hasDecals = true;
    sender->decalState.textures = {decal};
    std::string state = sender->CreateTuningState();
    ASSERT_NE(state.find("|[True-"), std::string::npos);

    // The last argument turns saveInPrefs off, so this car's look comes from the string and not
    // from the shared key.
    auto* receiver = Spawn(TestCarOptions{5, 1, true, false});
    receiver->ApplyTuningState(state);
    // The whole state is part of the searched text, because the failure logged when the sender was
    // spawned would match the bare message.
    ASSERT_FALSE(log->Contains(" : Cannot deserrialize tuning state " + state));
    ASSERT_EQ(receiver->decalState.textures.size(), 1u);
    auto got = receiver->decalState.textures[0];
    ASSERT_EQ(got->width(), 61);
    ASSERT_EQ(got->height(), 37);
    auto a = decal->GetPixels32();
    auto b = got->GetPixels32();
    // The form with four iterators also fails when the lengths differ.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    EXPECT_FALSE(got->mipChain());
    EXPECT_EQ(got->filterMode, FilterMode::Point);
    // Set under "_AlbedoTex" on the painted body.
    auto body = receiver->node()->Find("Body")->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(body->GetTexture("_AlbedoTex"), got);
}

TEST_F(TuningState, APaintedStringIsLoggedByItsHeadAndLength) {
    auto* t = Spawn();
    t->decalState.hasDecals = true;
    t->decalState.textures = {NoiseTexture(128, 128, 9)};
    const std::string state = t->CreateTuningState();
    ASSERT_GT(state.size(), 20000u);
    EXPECT_FALSE(log->Contains(state));
    EXPECT_TRUE(log->Contains(state.substr(0, 4096) + "... (" + std::to_string(state.size()) +
                              " characters)"));
}

TEST_F(TuningState, TwoDecalNamesTakeOneTextureEachInOrder) {
    auto* t = Spawn();
    // The order of the names decides which texture goes where; the names themselves are not
    // written into the string.
    t->decalTextureNames = {"_AlbedoTex", "_SecondTex"};
    auto a = NoiseTexture(8, 8, 1), b = NoiseTexture(8, 8, 2);
    t->decalState.hasDecals = true;
    t->decalState.textures = {a, b};
    std::string state = t->CreateTuningState();
    // An underscore stands between two textures, so two of them give exactly one. This count holds
    // because the default plate has none.
    ASSERT_EQ(std::count(state.begin(), state.end(), '_'), 1);
    auto* r = Spawn(TestCarOptions{5, 1, true, false});
    // Must be set before the state is applied, since that is when the textures are handed to the
    // material.
    r->decalTextureNames = t->decalTextureNames;
    r->ApplyTuningState(state);
    auto body = r->node()->Find("Body")->GetComponent<MeshRenderer>()->sharedMaterial();
    auto first = std::dynamic_pointer_cast<Texture2D>(body->GetTexture("_AlbedoTex"));
    auto second = std::dynamic_pointer_cast<Texture2D>(body->GetTexture("_SecondTex"));
    ASSERT_TRUE(first && second);
    // One pixel is enough to tell the two apart, as they come from different seeds.
    EXPECT_EQ(first->GetPixel32(3, 3), a->GetPixel32(3, 3));
    EXPECT_EQ(second->GetPixel32(3, 3), b->GetPixel32(3, 3));
}

// The string must come back character for character, so passing a look on from car to car does not
// alter it.
TEST_F(TuningState, ReceivedDecalsAreWrittenBackAsReceived) {
    auto* sender = Spawn();
    sender->decalState.hasDecals = true;
    sender->decalState.textures = {NoiseTexture(16, 16, 3)};
    std::string state = sender->CreateTuningState();
    auto* receiver = Spawn(TestCarOptions{5, 1, true, false});
    receiver->ApplyTuningState(state);
    EXPECT_EQ(receiver->CreateTuningState(), state);
}

// Pins down both halves: the text stays the same while the pixels do, and a changed pixel reaches
// the next string even though the texture object is the same one.
TEST_F(TuningState, ASavedDecalIsEncodedAgainOnlyAfterItsPixelsChange) {
    auto* t = Spawn();
    auto decal = NoiseTexture(16, 16, 4);
    t->decalState.hasDecals = true;
    t->decalState.textures = {decal};
    std::string first = t->CreateTuningState();
    EXPECT_EQ(t->CreateTuningState(), first);
    decal->SetPixel32(5, 5, Color32(1, 2, 3, 4));
    std::string changed = t->CreateTuningState();
    ASSERT_NE(changed, first);
    auto* r = Spawn(TestCarOptions{5, 1, true, false});
    r->ApplyTuningState(changed);
    ASSERT_EQ(r->decalState.textures.size(), 1u);
    EXPECT_EQ(r->decalState.textures[0]->GetPixel32(5, 5), Color32(1, 2, 3, 4));
}

TEST_F(TuningState, ClearDecalsWritesNoDecalsAtTheNextSave) {
    auto* t = Spawn();
    t->decalState.hasDecals = true;
    t->decalState.textures = {NoiseTexture(4, 4, 1)};
    t->Apply();
    ASSERT_NE(Prefs::GetString(t->PrefsTag()).find("[True-"), std::string::npos);
    // No Apply() follows, yet the stored string read next has changed, so this call writes to
    // Prefs itself.
    t->ClearDecals();
    std::string stored = Prefs::GetString(t->PrefsTag());
    // Takes what follows the last bar, which is the decal field.
    EXPECT_EQ(stored.substr(stored.rfind('|') + 1), "[False-]");
}

TEST_F(TuningState, ReadDecalStateCopiesThePaintedRenderTextures) {
    auto* t = Spawn();
    auto rt = RenderTexture::Create(8, 4);
    // The sides differ and the pixel used is the far corner at (7, 3), so a copy that is too small
    // or turned would miss it.
    rt->SetPixel32(7, 3, Color32(10, 20, 30, 40));
    auto body = t->node()->Find("Body")->GetComponent<MeshRenderer>()->sharedMaterial();
    body->SetTexture("_AlbedoTex", rt);
    ASSERT_TRUE(t->ReadDecalState());
    EXPECT_TRUE(t->decalState.hasDecals);
    ASSERT_EQ(t->decalState.textures.size(), 1u);
    EXPECT_EQ(t->decalState.textures[0]->GetPixel32(7, 3), Color32(10, 20, 30, 40));
    // Textures read from the painted surface have a mip chain, while those decoded from a state
    // string do not.
    EXPECT_TRUE(t->decalState.textures[0]->mipChain());
    rt->SetPixel32(7, 3, Color32());  // a copy, not the painted surface itself
    EXPECT_EQ(t->decalState.textures[0]->GetPixel32(7, 3), Color32(10, 20, 30, 40));
}

// A freshly spawned car has no render texture in that slot, so the call returns false, logs the
// slot's name and leaves the decal state alone.
TEST_F(TuningState, ReadDecalStateWithoutAPaintedRenderTextureChangesNothing) {
    auto* t = Spawn();
    EXPECT_FALSE(t->ReadDecalState());
    EXPECT_FALSE(t->decalState.hasDecals);
    EXPECT_TRUE(log->Contains("painted surface has no render texture _AlbedoTex"));
}

TEST_F(TuningState, CarWithoutItsOwnPainterLogsAndKeepsGoing) {
    auto* t = Spawn(TestCarOptions{5, 1, false});
    // Spawning already applies the default colour, so the log is emptied to make sure the message
    // found below comes from SetCarColor().
    log->Clear();
    t->SetCarColor(3);
    EXPECT_EQ(t->ColorIndex, 3);
    EXPECT_TRUE(log->Contains("Car : Car : Cannot find CarPainter!"));
}

}  // namespace
}  // namespace vorn::testing
