/*
 * Pins down the typed accessors for arrays, bools, longs and vectors that sit on top of the
 * key-value store, down to the text they write. Tests work in both directions: a typed setter runs
 * and the raw entry is inspected through Prefs, or raw text is planted through Prefs and a typed
 * getter reads it. The captured log matters as much as the result, because a refused read returns
 * the same empty array as a stored empty one. The store is process-wide state, opened in memory
 * before a test and closed after it; the final test swaps it for a file on disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>

#include "core/ExtendedPrefs.h"
#include "engine/Base64.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/TempDir.h"

namespace vorn {
namespace {

using EP = ExtendedPrefs;

// Gives a test an empty in-memory store and a fresh log capture, so keys such as "k" can be reused
// without one test seeing another's values.
class ExtendedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Warning);
        Prefs::OpenInMemory();
        // The capture starts once the store is open, so anything logged by opening stays out of
        // the lines that tests compare in full.
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override { Prefs::Close(); }

    // Keeps the error lines in the order they were logged. Comparing the whole vector makes an
    // extra or repeated error fail a test just as a missing one does.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (auto& line : log->Lines())
            if (line.level == LogLevel::Error) out.push_back(line.text);
        return out;
    }

    std::unique_ptr<LogCapture> log;
};

// --- the stored texts, byte for byte ------------------------------------------------------------

struct StoredTextCase {
    // Becomes part of the generated test name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::function<bool()> write;  // writes under "k"
    const char* text;
};

class StoredText : public ExtendedPrefsTest,
                   public ::testing::WithParamInterface<StoredTextCase> {};

TEST_P(StoredText, WriterProducesExactlyThisText) {
    ASSERT_TRUE(GetParam().write());
    // Looks at the entry below the typed layer, so a getter that makes the same mistake as the
    // setter cannot hide a changed format. If an expected text has to change, values already saved
    // in the old form may stop reading.
    auto e = Prefs::Find("k");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, PrefKind::String);
    EXPECT_EQ(e->stringValue, GetParam().text);
    EXPECT_TRUE(Errors().empty());
}

// The writers are callables because the setters take different argument types, and because they
// must run after SetUp has opened the store. A single Vector3 is saved in the float array form,
// while an array of vectors has a form of its own.
INSTANTIATE_TEST_SUITE_P(
    Forms, StoredText,
    ::testing::Values(
        StoredTextCase{"IntArrayOne", [] { return EP::SetIntArray("k", {1}); }, "AQEAAAA="},
        StoredTextCase{"FloatArrayOne", [] { return EP::SetFloatArray("k", {1.f}); }, "AAAAgD8="},
        StoredTextCase{"BoolArrayTrueFalseTrue",
                       [] {
                           return EP::SetBoolArray("k", {true, false, true});
                       },
                       "AgMAAAAF"},
        StoredTextCase{"StringArrayAbC",
                       [] {
                           return EP::SetStringArray("k", std::vector<std::string>{"ab", "c"});
                       },
                       "AwIB|abc"},
        StoredTextCase{"StringArrayEmpty",
                       [] { return EP::SetStringArray("k", std::vector<std::string>{}); }, "Aw==|"},
        StoredTextCase{"FloatArrayEmpty", [] { return EP::SetFloatArray("k", {}); }, "AA=="},
        StoredTextCase{"IntArrayNegative",
                       [] {
                           return EP::SetIntArray("k", {-1, 2});
                       },
                       "Af////8CAAAA"},
        StoredTextCase{"Vector2Array", [] { return EP::SetVector2Array("k", {Vec2(1, 2)}); },
                       "BAAAgD8AAABA"},
        StoredTextCase{"Vector3IsAFloatArray", [] { return EP::SetVector3("k", Vec3(1, 2, 3)); },
                       "AAAAgD8AAABAAABAQA=="},
        StoredTextCase{"ColorArray", [] { return EP::SetColorArray("k", {Color(1, 0, 0, 1)}); },
                       "BwAAgD8AAAAAAAAAAAAAgD8="},
        StoredTextCase{"QuaternionArrayXyzw",
                       [] { return EP::SetQuaternionArray("k", {QuatIdentity()}); },
                       "BgAAAAAAAAAAAAAAAAAAgD8="},
        StoredTextCase{"BoolArrayNine",
                       [] {
                           // Nine values need a second byte of bits. The packing test further down
                           // spells out the block for these same values as bytes.
                           return EP::SetBoolArray(
                               "k", {true, false, false, false, false, false, false, true, true});
                       },
                       "AgkAAACBAQ=="}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads fixed texts instead of ones a setter has just written. A format change made to setter and
// getter together would still pass a round trip, but it fails here.
TEST_F(ExtendedPrefsTest, StoredTextsReadBackAsTheirValues) {
    Prefs::SetString("i", "AQEAAAA=");
    Prefs::SetString("f", "AAAAgD8=");
    Prefs::SetString("b", "AgMAAAAF");
    Prefs::SetString("s", "AwIB|abc");
    Prefs::SetString("se", "Aw==|");
    Prefs::SetString("fe", "AA==");
    EXPECT_EQ(EP::GetIntArray("i"), std::vector<int32_t>{1});
    EXPECT_EQ(EP::GetFloatArray("f"), std::vector<float>{1.f});
    EXPECT_EQ(EP::GetBoolArray("b"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(EP::GetStringArray("s"), (std::vector<std::string>{"ab", "c"}));
    EXPECT_TRUE(EP::GetStringArray("se").empty());
    EXPECT_TRUE(EP::GetFloatArray("fe").empty());
    EXPECT_TRUE(Errors().empty()) << log->Joined();
}

TEST_F(ExtendedPrefsTest, EveryArrayFormRoundTrips) {
    const float big = std::numeric_limits<float>::max();
    // Values at the edges of their types show that bits survive unchanged: -1 and the smallest
    // int32 set the sign bit, and the largest and smallest positive floats leave no room for
    // rounding.
    ASSERT_TRUE(EP::SetIntArray("i", {0, -1, std::numeric_limits<int32_t>::min(), 7}));
    ASSERT_TRUE(
        EP::SetFloatArray("f", {-0.f, 1.5f, big, std::numeric_limits<float>::denorm_min()}));
    ASSERT_TRUE(EP::SetVector2Array("v2", {Vec2(1, -2), Vec2(3, 4)}));
    ASSERT_TRUE(EP::SetVector3Array("v3", {Vec3(1, 2, 3)}));
    ASSERT_TRUE(EP::SetQuaternionArray("q", {Quat(0.5f, 0.1f, 0.2f, 0.3f)}));
    ASSERT_TRUE(EP::SetColorArray("c", {Color(0.1f, 0.2f, 0.3f, 0.4f), Color::White()}));
    EXPECT_EQ(EP::GetIntArray("i"),
              (std::vector<int32_t>{0, -1, std::numeric_limits<int32_t>::min(), 7}));
    EXPECT_EQ(EP::GetFloatArray("f"),
              (std::vector<float>{-0.f, 1.5f, big, std::numeric_limits<float>::denorm_min()}));
    EXPECT_EQ(EP::GetVector2Array("v2"), (std::vector<Vec2>{Vec2(1, -2), Vec2(3, 4)}));
    EXPECT_EQ(EP::GetVector3Array("v3"), (std::vector<Vec3>{Vec3(1, 2, 3)}));
    // Asserted rather than expected, since indexing an empty vector on the next line would be
    // undefined behaviour.
    ASSERT_EQ(EP::GetQuaternionArray("q").size(), 1u);
    EXPECT_EQ(EP::GetQuaternionArray("q")[0], Quat(0.5f, 0.1f, 0.2f, 0.3f));
    EXPECT_EQ(EP::GetColorArray("c"),
              (std::vector<Color>{Color(0.1f, 0.2f, 0.3f, 0.4f), Color::White()}));
    EXPECT_TRUE(Errors().empty()) << log->Joined();
}

// --- booleans and 64-bit values ------------------------------------------------------------------

TEST_F(ExtendedPrefsTest, BoolIsTrueOnlyForAStoredOne) {
    struct Case {
        // Empty stands for a key that is not written, the one case where the caller's default
        // decides.
        std::optional<int> stored;
        bool plain, withTrueDefault;
    };
    // A stored 2 or -1 reads as false even with a default of true: a present key is true for 1
    // alone, and the default does not come into play.
    for (Case c : {Case{std::nullopt, false, true}, Case{0, false, false}, Case{1, true, true},
                   Case{2, false, false}, Case{-1, false, false}}) {
        // Removes the value left by the previous round. Without this, the missing case would work
        // only while it stands first in the list.
        Prefs::DeleteKey("b");
        if (c.stored) Prefs::SetInt("b", *c.stored);
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
        EXPECT_EQ(EP::GetBool("b"), c.plain);
        EXPECT_EQ(EP::GetBool("b", true), c.withTrueDefault);
    }
    ASSERT_TRUE(EP::SetBool("b", true));
    EXPECT_EQ(Prefs::GetInt("b"), 1);
    ASSERT_TRUE(EP::SetBool("b", false));
    // A default of 9 tells a stored 0 from a key that was not written.
    EXPECT_EQ(Prefs::GetInt("b", 9), 0);
}

// A long lives under two int keys, the name plus _lowBits and _highBits. On joining, the low half
// must be widened as unsigned: 0x80000000 is stored as low INT32_MIN and high 0, and
// sign-extending that low half would give -2147483648 instead of 2147483648.
TEST_F(ExtendedPrefsTest, LongIsStoredAsSignedHalvesAndJoinedWithAnUnsignedLowHalf) {
    struct Case {
        int64_t value;
        int32_t low, high;
    };
    // 1 << 32 splits into low 0 and high 1, so swapped halves would show. In the last case the
    // cast to uint32_t drops the upper 32 bits, and the shift by 32 drops the lower ones.
    for (Case c : {Case{-1, -1, -1}, Case{int64_t(1) << 32, 0, 1}, Case{0x80000000LL, INT32_MIN, 0},
                   Case{std::numeric_limits<int64_t>::min(), 0, INT32_MIN},
                   Case{std::numeric_limits<int64_t>::max(), -1, INT32_MAX},
                   Case{639'336'048'000'000'000, int32_t(uint32_t(639'336'048'000'000'000ULL)),
                        int32_t(639'336'048'000'000'000LL >> 32)}}) {
        SCOPED_TRACE(c.value);
        EP::SetLong("t", c.value);
        // No expected half equals 7, so a half that was not written shows up as a mismatch instead
        // of passing as 0.
        EXPECT_EQ(Prefs::GetInt("t_lowBits", 7), c.low);
        EXPECT_EQ(Prefs::GetInt("t_highBits", 7), c.high);
        EXPECT_EQ(EP::GetLong("t"), c.value);
        EXPECT_EQ(EP::SplitLong(c.value).lowBits, c.low);
        EXPECT_EQ(EP::SplitLong(c.value).highBits, c.high);
    }
}

TEST_F(ExtendedPrefsTest, MissingLongHalvesReadZeroOrTheMatchingHalfOfTheDefault) {
    EXPECT_EQ(EP::GetLong("t"), 0);
    // High half 5, low half 6. Each half falls back separately: with the low key set to 1 and no
    // high key, this default gives (5 << 32) | 1, while a read without a default gives 1.
    const int64_t d = (int64_t(5) << 32) | 6;
    EXPECT_EQ(EP::GetLong("t", d), d);
    Prefs::SetInt("t_lowBits", 1);
    EXPECT_EQ(EP::GetLong("t"), 1);
    EXPECT_EQ(EP::GetLong("t", d), (int64_t(5) << 32) | 1);
}

// --- single vectors ----------------------------------------------------------------------------

TEST_F(ExtendedPrefsTest, SingleVectorsFallBackWhenTheStoredArrayIsTooShortOrMissing) {
    EP::SetVector3("v", Vec3(1, 2, 3));
    EXPECT_EQ(EP::GetVector3("v"), Vec3(1, 2, 3));
    // Replaces three floats with two under the same key. Two floats are still a valid float array,
    // so the wider reads below return zero or identity and log no error.
    EP::SetVector2("v", Vec2(1, 2));
    EXPECT_EQ(EP::GetVector3("v"), Vec3(0.f));
    EXPECT_EQ(EP::GetVector3("v", Vec3(9.f)), Vec3(0.f));  // present, too short: not the default
    EXPECT_EQ(EP::GetQuaternion("v"), QuatIdentity());
    EXPECT_EQ(EP::GetColor("v"), Color(0, 0, 0, 0));
    EXPECT_EQ(EP::GetVector2("v"), Vec2(1, 2));

    // With no key at all, the caller's default is returned; calls that pass none get identity for
    // a quaternion and zero for a Vec2.
    EXPECT_EQ(EP::GetQuaternion("missing"), QuatIdentity());
    EXPECT_EQ(EP::GetVector2("missing"), Vec2(0.f));
    EXPECT_EQ(EP::GetColor("missing", Color::White()), Color::White());
    EXPECT_EQ(EP::GetVector3("missing", Vec3(4, 5, 6)), Vec3(4, 5, 6));

    EP::SetQuaternion("q", Quat(0.5f, 0.5f, -0.5f, 0.5f));
    // The constructor takes w first but storage puts it last: Quat(0.5, 0.5, -0.5, 0.5) has x 0.5,
    // y -0.5, z 0.5 and w 0.5. The position of the negative value is what tells the two orders
    // apart.
    EXPECT_EQ(EP::GetFloatArray("q"), (std::vector<float>{0.5f, -0.5f, 0.5f, 0.5f}));  // x, y, z, w
    EXPECT_EQ(EP::GetQuaternion("q"), Quat(0.5f, 0.5f, -0.5f, 0.5f));
    EP::SetColor("c", Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(EP::GetColor("c"), Color(0.25f, 0.5f, 0.75f, 1));
    EXPECT_TRUE(Errors().empty()) << log->Joined();
}

// --- refused reads
// --------------------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    const char* stored;
    std::function<size_t()> read;  // reads "k", returns the element count it got
    const char* error;
};

class RefusedRead : public ExtendedPrefsTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal has two halves, an empty result and exactly one error line that names the key.
TEST_P(RefusedRead, LogsTheErrorAndReturnsEmpty) {
    Prefs::SetString("k", GetParam().stored);
    EXPECT_EQ(GetParam().read(), 0u);
    EXPECT_EQ(Errors(), std::vector<std::string>{GetParam().error});
}

// Lets a test spell out a block as bytes. The bool blocks used here are a marker byte, a four-byte
// count with its lowest byte first, and then the packed bits.
std::string B64(std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> v(bytes);
    return Base64Encode(v);
}

// Marker 2, a count of -1 and one byte of bits. Converted to an unsigned size without a sign
// check, that count would become enormous.
const std::string kNegativeCount = B64({2, 0xff, 0xff, 0xff, 0xff, 0xff});
// A count of 0x7fffffff, or 2147483647, over one byte of bits. Such a count is refused, whereas a
// small overrun such as 12 over one byte is padded, as a later test shows.
const std::string kHugeCount = B64({2, 0xff, 0xff, 0xff, 0x7f, 0xff});
const std::string kStringHeaderOfInts = B64({1, 1}) + "|ab";
// Matches a valid block holding a single true value except that the marker is 1 instead of 2, so
// the marker is the one reason to refuse it.
const std::string kBoolMarkerWrong = B64({1, 1, 0, 0, 0, 1});

// A marker of another type gives "is not a ... array"; undecodable text or a wrong length gives
// the corrupt message. Length is checked before the marker: one stored int read as floats has a
// fitting size and fails on its type, but read as Vector2 it is reported as corrupt. The c_str()
// pointers stay valid because their strings are namespace-scope constants. The last case reads a
// single vector, so 0 there means that the zero fallback came back.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRead,
    ::testing::Values(
        RefusedCase{"IntArrayReadAsFloats", "AQEAAAA=",
                    [] { return EP::GetFloatArray("k").size(); }, "k is not a Float array"},
        RefusedCase{"SingleVector3ReadAsVector3Array", "AAAAgD8AAABAAABAQA==",
                    [] { return EP::GetVector3Array("k").size(); }, "k is not a Vector3 array"},
        RefusedCase{"LengthNotAWholeElement",
                    "AQEAAAA=", [] { return EP::GetVector2Array("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"NotBase64", "not base64!", [] { return EP::GetIntArray("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"EmptyText", "", [] { return EP::GetColorArray("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"BoolBlockTooShort", "AgMA", [] { return EP::GetBoolArray("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"BoolNegativeCount", kNegativeCount.c_str(),
                    [] { return EP::GetBoolArray("k").size(); }, "Corrupt preference file for k"},
        RefusedCase{"BoolCountFarBeyondItsBits", kHugeCount.c_str(),
                    [] { return EP::GetBoolArray("k").size(); }, "Corrupt preference file for k"},
        RefusedCase{"BoolWrongMarker", kBoolMarkerWrong.c_str(),
                    [] { return EP::GetBoolArray("k").size(); }, "k is not a boolean array"},
        RefusedCase{"BoolNotBase64", "Ag*MAAAAF", [] { return EP::GetBoolArray("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"StringWithoutBar", "AwIBabc", [] { return EP::GetStringArray("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"StringBarTooEarly", "Aw|abc", [] { return EP::GetStringArray("k").size(); },
                    "Corrupt preference file for k"},
        RefusedCase{"StringHeaderNotBase64", "A*IB|abc",
                    [] { return EP::GetStringArray("k").size(); }, "Corrupt preference file for k"},
        RefusedCase{"StringEntriesCutShort", "AwIB|ab",
                    [] { return EP::GetStringArray("k").size(); }, "Corrupt preference file for k"},
        RefusedCase{"StringHeaderOfAnotherType", kStringHeaderOfInts.c_str(),
                    [] { return EP::GetStringArray("k").size(); }, "k is not a string array"},
        RefusedCase{"VectorFromNotBase64", "@@@@",
                    [] { return size_t(EP::GetVector2("k") != Vec2(0.f)); },
                    "Corrupt preference file for k"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtendedPrefsTest, KeyHoldingAnotherKindReadsAsCorruptNotAsAValue) {
    // The key exists but holds no text. The error keeps this case apart from a missing key, which
    // reads as empty without a log line.
    Prefs::SetInt("k", 5);
    EXPECT_TRUE(EP::GetIntArray("k").empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{"Corrupt preference file for k"});
}

TEST_F(ExtendedPrefsTest, MissingKeysReadEmptyWithoutAnError) {
    EXPECT_TRUE(EP::GetIntArray("none").empty());
    EXPECT_TRUE(EP::GetBoolArray("none").empty());
    EXPECT_TRUE(EP::GetStringArray("none").empty());
    EXPECT_TRUE(EP::GetQuaternionArray("none").empty());
    // Looks at lines of all levels, not just errors, because a missing key is a normal state and
    // must stay silent.
    EXPECT_TRUE(log->Lines().empty()) << log->Joined();
}

TEST_F(ExtendedPrefsTest, DefaultsFillAMissingArrayOnly) {
    // The arguments after the key are the fill value and the number of elements to return.
    EXPECT_EQ(EP::GetIntArray("k", 7, 3), (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(EP::GetBoolArray("k", true, 2), (std::vector<bool>{true, true}));
    EXPECT_EQ(EP::GetStringArray("k", "x", 2), (std::vector<std::string>{"x", "x"}));
    EXPECT_EQ(EP::GetColorArray("k", Color::White(), 1), std::vector<Color>{Color::White()});
    // A negative element count gives an empty array instead of being turned into a huge size.
    EXPECT_TRUE(EP::GetFloatArray("k", 1.f, -4).empty());
    // A stored empty array counts as present, so the default of three sevens no longer applies.
    EP::SetIntArray("k", {});
    EXPECT_TRUE(EP::GetIntArray("k", 7, 3).empty());
}

// --- boolean arrays
// -------------------------------------------------------------------------------

TEST_F(ExtendedPrefsTest, BoolArrayPacksEightToAByteLeastSignificantFirst) {
    // Values 0, 7 and 8 are true. Value 0 takes the lowest bit and value 7 the highest, giving
    // 0x01 + 0x80 = 0x81, and value 8 starts the second byte as 0x01. The count has to be stored,
    // since two bytes of bits could stand for 9 to 16 values.
    std::vector<bool> nine{true, false, false, false, false, false, false, true, true};
    ASSERT_TRUE(EP::SetBoolArray("k", nine));
    auto block = Base64Decode(Prefs::GetString("k"));
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, (std::vector<uint8_t>{2, 9, 0, 0, 0, 0x81, 0x01}));
    EXPECT_EQ(EP::GetBoolArray("k"), nine);
    // An empty array still writes its marker and a zero count, which keeps it distinct from a
    // missing key.
    std::vector<bool> empty;
    ASSERT_TRUE(EP::SetBoolArray("k", empty));
    EXPECT_EQ(Prefs::GetString("k"), B64({2, 0, 0, 0, 0}));
    EXPECT_TRUE(EP::GetBoolArray("k").empty());
}

TEST_F(ExtendedPrefsTest, BoolArrayCountCutsOrPadsTheStoredBits) {
    // A count of 3 over sixteen set bits yields three values; the other thirteen bits are ignored.
    Prefs::SetString("k", B64({2, 3, 0, 0, 0, 0xff, 0xff}));
    EXPECT_EQ(EP::GetBoolArray("k"), (std::vector<bool>{true, true, true}));
    // A count of 12 over a single byte: 0x05 sets values 0 and 2, and values 8 to 11, which have
    // no stored bit, read as false.
    Prefs::SetString("k", B64({2, 12, 0, 0, 0, 0x05}));
    std::vector<bool> padded(12, false);
    padded[0] = padded[2] = true;
    EXPECT_EQ(EP::GetBoolArray("k"), padded);
    EXPECT_TRUE(Errors().empty()) << log->Joined();
}

// --- text arrays
// ----------------------------------------------------------------------------------

TEST_F(ExtendedPrefsTest, TextArrayEntriesMayContainTheSeparatorAndAnyCharacter) {
    std::vector<std::string> entries{"a|b", "|", "", "Grüße", "😀 car", "||x||"};
    ASSERT_TRUE(EP::SetStringArray("k", entries));
    EXPECT_EQ(EP::GetStringArray("k"), entries);
    // Header lengths count UTF-16 units: "Grüße" is 5, the emoji alone is 2.
    const std::string text = Prefs::GetString("k");
    // The first bar ends the header, because the Base64 alphabet contains no bar; later bars
    // belong to entries. After marker 3 comes one length per entry, such as 6 for the emoji entry:
    // two units, a space and three letters.
    auto header = Base64Decode(text.substr(0, text.find('|')));
    ASSERT_TRUE(header);
    EXPECT_EQ(*header, (std::vector<uint8_t>{3, 3, 1, 0, 5, 6, 5}));
}

TEST_F(ExtendedPrefsTest, TextArrayTakesEntriesOf255UnitsAndRefuses256KeepingTheOldValue) {
    // A length occupies one byte of the header, so 255 is the largest that fits.
    ASSERT_TRUE(EP::SetStringArray("k", std::vector<std::string>{std::string(255, 'a')}));
    EXPECT_EQ(EP::GetStringArray("k"), std::vector<std::string>{std::string(255, 'a')});
    const std::string before = Prefs::GetString("k");

    // The first entry is valid, yet nothing may be written: one bad entry refuses the whole array
    // and leaves the stored text as it was.
    EXPECT_FALSE(EP::SetStringArray("k", std::vector<std::string>{"ok", std::string(256, 'b')}));
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Strings cannot be longer than 255 characters when setting k"});
    EXPECT_EQ(Prefs::GetString("k"), before);

    // 128 emoji are 256 UTF-16 units although only 128 characters.
    std::string emoji;
    for (int i = 0; i < 128; ++i) emoji += "😀";
    EXPECT_FALSE(EP::SetStringArray("k", std::vector<std::string>{emoji}));
    EXPECT_EQ(Prefs::GetString("k"), before);
}

TEST_F(ExtendedPrefsTest, TextArrayWithAMissingEntryIsRefusedAndTheOldValueStays) {
    ASSERT_TRUE(EP::SetStringArray("k", std::vector<std::string>{"old"}));
    // This overload takes entries that may be absent. A null is refused because the format has
    // just a length per entry, and a length of 0 already means an empty string.
    std::vector<std::optional<std::string>> withNull{"a", std::nullopt, "c"};
    EXPECT_FALSE(EP::SetStringArray("k", withNull));
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "Can't save null entries in the string array when setting k"});
    EXPECT_EQ(EP::GetStringArray("k"), std::vector<std::string>{"old"});
    std::vector<std::optional<std::string>> full{"a", "c"};
    EXPECT_TRUE(EP::SetStringArray("k", full));
    EXPECT_EQ(EP::GetStringArray("k"), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ExtendedPrefsTest, TextArrayIgnoresCharactersAfterTheLastEntry) {
    // The header asks for 2 units and then 1, so "ab" and "c" are taken and "def" is dropped.
    Prefs::SetString("k", "AwIB|abcdef");
    EXPECT_EQ(EP::GetStringArray("k"), (std::vector<std::string>{"ab", "c"}));
}

TEST_F(ExtendedPrefsTest, MalformedUtf8EntriesStillSplitWhereTheyWereWritten) {
    // A truncated sequence at the end of one entry must not merge with the next entry's bytes.
    std::vector<std::string> entries{"x\xE2\x82",
                                     "\xAC"
                                     "y"};
    // Joined as raw bytes, E2 82 and AC would form one valid character and the recorded lengths
    // would no longer fit. Converted one entry at a time, each broken piece becomes U+FFFD, the
    // bytes EF BF BD. Reading gives back that replacement, not the original bytes.
    ASSERT_TRUE(EP::SetStringArray("k", entries));
    auto back = EP::GetStringArray("k");
    ASSERT_EQ(back.size(), 2u) << log->Joined();
    EXPECT_EQ(back[0], "x\xEF\xBF\xBD");
    EXPECT_EQ(back[1], "\xEF\xBF\xBDy");
}

// --- inspection
// -----------------------------------------------------------------------------------

TEST_F(ExtendedPrefsTest, ShowArrayTypeNamesTheMarker) {
    EP::SetIntArray("ints", {1});
    // An array without elements still carries its marker, so its type can be named.
    EP::SetVector3Array("v3", {});
    EP::SetStringArray("texts", std::vector<std::string>{"a"});
    // 9 has no type name here, so the log line shows the number itself.
    Prefs::SetString("odd", B64({9, 0, 0, 0, 0}));
    EP::ShowArrayType("ints");
    EP::ShowArrayType("v3");
    EP::ShowArrayType("texts");
    EP::ShowArrayType("odd");
    EP::ShowArrayType("missing");
    std::vector<std::string> lines;
    // Five calls give four lines, since the missing key logs nothing. Lines of all levels are
    // compared, so the setters above must be silent too.
    for (auto& l : log->Lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"ints is a Int32 array", "v3 is a Vector3 array",
                                               "texts is a String array", "odd is a 9 array"}));
}

// --- a store that refuses writes
// --------------------------------------------------------------------

TEST_F(ExtendedPrefsTest, SettersReturnFalseWhenTheStoreRefusesTheWrite) {
    testing::TempDir dir;
    const auto file = dir.path / Prefs::kFileName;
    // Closed before the fork, so the child opens the file for itself and shares no open store with
    // the parent.
    Prefs::Close();
    // In a child, so the file-size limit that makes the disk "full" binds nobody else.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, with a different number for each step that fails.
    // It leaves through _exit, which skips the exit handlers inherited from the test runner.
    if (child == 0) {
        Log::SetConsoleEnabled(false);
        // Saves {1} before the limit applies, so the refused writes have an old value to preserve.
        if (!Prefs::Open(file) || !EP::SetIntArray("k", {1})) _exit(10);
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error instead, and the setter can return
        // false.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        // Fetches the current limits so that the soft limit alone is lowered and the hard one
        // keeps its value.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;  // no file may grow: the next log frame cannot be written
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
        if (EP::SetBool("b", true)) _exit(12);
        // 200 units are within the 255 allowed, so a refusal here comes from the store and not
        // from the length check.
        if (EP::SetStringArray("k", std::vector<std::string>{std::string(300, 'x').substr(0, 200)}))
            _exit(13);
        if (EP::SetIntArray("k", {2})) _exit(14);
        // The refused value must not show up in reads by the same process either.
        if (EP::GetIntArray("k") != std::vector<int32_t>{1}) _exit(15);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so this comes before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(EP::GetIntArray("k"), std::vector<int32_t>{1});
    EXPECT_FALSE(Prefs::HasKey("b"));
    // Closes the store while the local directory object still exists; that object is destroyed at
    // the end of this body, before TearDown runs.
    Prefs::Close();
}

}  // namespace
}  // namespace vorn
