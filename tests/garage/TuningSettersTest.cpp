/*
 * Drives the setters of CarTuningController one at a time on the car from TestCar.h and checks
 * both the stored value and what the car shows. The setters treat bad input differently: some
 * ignore it, some clamp it and some keep the index but show nothing. Later tests compare the
 * current look with the last applied one, which is what GetChanges() and Reset() work from. The
 * last two follow plate text from raw input to a state string that another car can read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestCar.h"
#include "engine/Random.h"
#include "garage/CarNumber.h"

namespace vorn::testing {
namespace {

using Options = CarTuningController::TuningOptions;

class TuningSetters : public TuningFixture {};

// There are two wheel sets, so 2 is the first index past the end. The car always needs wheels, so
// the last valid set stays on.
TEST_F(TuningSetters, WheelSetOutsideTheListIsIgnored) {
    auto* t = Spawn();
    t->SetWheelIndex(0);
    t->SetWheelIndex(2);
    t->SetWheelIndex(-1);
    EXPECT_EQ(t->WheelIndex, 0);
    EXPECT_TRUE(t->node()->Find("Wheels/Set0")->activeSelf());
    EXPECT_FALSE(t->node()->Find("Wheels/Set1")->activeSelf());
}

// Unlike the wheels, the bad index is kept, and no node matches it, so nothing is shown.
TEST_F(TuningSetters, SpoilerAndHoodOutsideTheListHideThemAll) {
    auto* t = Spawn();
    t->SetSpoiler(5);
    t->SetHood(-1);
    EXPECT_EQ(t->SpoilerIndex, 5);
    EXPECT_EQ(t->HoodIndex, -1);
    for (auto* n : {"Spoiler0", "Spoiler1", "Hood0", "Hood1"})
        EXPECT_FALSE(t->node()->Find(n)->activeSelf()) << n;
}

TEST_F(TuningSetters, ToneClampsAndTintsTheWindowsButNotTheSharedTintMaterial) {
    auto* t = Spawn();
    t->SetTone(3.f);
    EXPECT_FLOAT_EQ(t->ToneValue, 1.f);
    Color tint = Tint(t);
    EXPECT_FLOAT_EQ(tint.a, 1.f);
    EXPECT_FLOAT_EQ(tint.r, 0.1f);                        // keeps the material's own colour
    EXPECT_FLOAT_EQ(t->toner.material->color().a, 0.9f);  // useClose tints a copy
    t->SetWheelsClirrens(-2.f);
    EXPECT_FLOAT_EQ(t->ClirrensValue, 0.f);
}

TEST_F(TuningSetters, NumberGoesOnEveryActivePlateWithoutTheFieldSeparator) {
    auto* t = Spawn();
    t->SetNumber("AB|12");
    EXPECT_EQ(t->Number, "AB12");
    EXPECT_EQ(PlateText(t), "AB12");
    t->Apply();
    // The first seven characters hold the default body colour 2 and the plate. A separator left in
    // the plate would shift the later fields.
    EXPECT_EQ(t->CreateTuningState().substr(0, 7), "2|AB12|");
}

TEST_F(TuningSetters, BodyColourGoesToTheTuningPaintersAsPlainColourOrTuningColour) {
    auto* t = Spawn();
    // Colour 3 now carries a separate colour for the tuning painters, while the body itself keeps
    // the plain one.
    t->colors[3].customTuningColor = true;
    t->colors[3].tuningColor = Color(0, 0, 0, 1);
    // Looks the material up again on each call, so it sees the result of the latest SetCarColor().
    auto extras = [&] {
        return t->node()->Find("Extras")->GetComponent<MeshRenderer>()->sharedMaterial()->color();
    };
    t->SetCarColor(4);
    EXPECT_EQ(extras(), BodyColor(4));
    t->SetCarColor(3);
    EXPECT_EQ(extras(), Color(0, 0, 0, 1));
    EXPECT_EQ(Paint(t), BodyColor(3));
}

TEST_F(TuningSetters, WheelColourPaintsTheRimsOfEveryWheelSet) {
    // Three wheel colours make 0 to 2 valid, so 3 is refused and the earlier 2 stays.
    auto* t = Spawn(TestCarOptions{5, 3});
    EXPECT_TRUE(t->SetWheelColor(2));
    for (auto* set : {"Wheels/Set0", "Wheels/Set1"}) {
        auto m = t->node()->Find(set)->GetComponent<MeshRenderer>()->sharedMaterial();
        EXPECT_EQ(m->GetColor("_RedColor"), WheelColorOf(2)) << set;
    }
    EXPECT_FALSE(t->SetWheelColor(3));
    EXPECT_EQ(t->WheelColor, 2);
}

// The setters run in a mixed order on purpose of the comparison: the list follows the controller's
// own order, not the order of the calls.
TEST_F(TuningSetters, ChangesAreListedInTheirFixedOrderAndResetDropsThem) {
    auto* t = Spawn();
    ApplyBaseline(t);
    EXPECT_TRUE(t->GetChanges().empty());
    t->SetTone(0.1f);
    t->SetNumber("NEW");
    t->SetWheelIndex(1);
    t->SetCarColor(4);
    t->SetHood(0);
    t->SetWheelsClirrens(0.9f);
    t->SetSpoiler(1);
    EXPECT_EQ(t->GetChanges(),
              (std::vector<Options>{Options::WHEEL, Options::SPOILER, Options::HOOD, Options::PAINT,
                                    Options::NUMBER, Options::CLIRRENS, Options::TONE}));
    t->Reset();
    EXPECT_TRUE(t->GetChanges().empty());
    ExpectBaseline(t);
    EXPECT_TRUE(t->node()->Find("Wheels/Set0")->activeSelf());
    EXPECT_TRUE(t->node()->Find("Hood1")->activeSelf());
}

TEST_F(TuningSetters, ResetSkipsWhatTheCarDoesNotCustomize) {
    auto* t = Spawn();
    ApplyBaseline(t);
    // Switched off after the baseline was applied, so there is an older colour and plate that
    // Reset() must leave alone.
    t->customizeColor = false;
    t->customizeNumber = false;
    t->SetCarColor(4);
    t->SetNumber("KEEP");
    t->Reset();
    EXPECT_EQ(t->ColorIndex, 4);
    EXPECT_EQ(t->Number, "KEEP");
    EXPECT_FLOAT_EQ(t->ToneValue, 0.75f);
}

TEST_F(TuningSetters, RandomizeClearsTintAndHeightAndPicksListedParts) {
    auto* t = Spawn();
    ApplyBaseline(t);
    // Fixed seeds make a failure repeatable. Spoiler and hood are checked against their upper
    // bound alone, so a negative index, which hides them all, would pass.
    for (uint32_t seed = 0; seed < 20; ++seed) {
        Random::Seed(seed);
        t->Randomize();
        EXPECT_FLOAT_EQ(t->ToneValue, 0.f);
        EXPECT_FLOAT_EQ(t->ClirrensValue, 0.f);
        EXPECT_EQ(t->Number, "PLAYER");
        EXPECT_GE(t->ColorIndex, 0);
        EXPECT_LT(t->ColorIndex, 5);
        EXPECT_LT(t->SpoilerIndex, 2);
        EXPECT_LT(t->HoodIndex, 2);
        EXPECT_EQ(Paint(t), BodyColor(t->ColorIndex));
    }
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// Letters become capitals, separators and bytes outside ASCII are dropped, and nine characters
// remain at most.
TEST(PlateText, KeepsWhatThePlateCanCarry) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The cut comes after the filtering: the last case keeps nine digits, whereas cutting first
    // would leave "12345". The literal with raw bytes is split in two so that the A is not read as
    // part of the hex escape.
    for (Case c : {Case{"vorn 13", "VORN 13"}, Case{"AB|12", "AB12"}, Case{"ÄÖÜ-12", "-12"},
                   Case{"\xff\xfe"
                        "A",
                        "A"},
                   Case{"ABCDEFGHIJKLMNOP", "ABCDEFGHI"}, Case{"", ""},
                   Case{"1|2|3|4|5|6|7|8|9|0", "123456789"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CarNumber::PlateText(c.in), c.out);
    }
}

TEST_F(TuningFixture, AHostilePlateLeavesAParseableString) {
    CarTuningController* t = Spawn();
    // After filtering, "abc", two blanks and "very" fill the nine places, and the rest is cut off.
    t->SetNumber("a|b|c\x01 ÄÄÄÄÄÄÄÄÄÄ very long plate text");
    t->Apply();
    const std::string state = t->CreateTuningState();
    // Five fields need exactly four separators; one more would mean the plate had leaked its own.
    EXPECT_EQ(std::count(state.begin(), state.end(), '|'), 4);
    EXPECT_EQ(t->Number, "ABC  VERY");
    CarTuningController* other = Spawn();
    other->ApplyTuningState(state);
    EXPECT_EQ(other->Number, "ABC  VERY");
}

}  // namespace
}  // namespace vorn::testing
