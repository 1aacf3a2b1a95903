/*
 * Runs the save tool's commands against a store in a temporary folder and checks the exit code,
 * the output and the error text. Test data comes either from the tool's own set command or from
 * Seed, which writes through Prefs and closes the store before a command looks at it. The decode
 * tests are table driven: a case holds a write step and the text expected back, and a
 * parameterised test seeds the store, runs the command and compares. The last tests put a corrupt
 * file, a FIFO or a full disk in the way and check what is reported and what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/ExtendedPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "support/FullDiskVfs.h"
#include "support/SaveToolFixture.h"
#include "tools/save/SaveCommands.h"

namespace fs = std::filesystem;

namespace vorn {
namespace {

using EP = ExtendedPrefs;

// 2026-12-23 06:40:00 UTC
constexpr int64_t kStampTicks = 639'336'048'000'000'000;

class SaveTool : public testing::SaveToolFixture {
protected:
    // Writes through the game's own code into the temp store.
    template <typename Write>
    void Seed(Write&& write) {
        // ASSERT_TRUE returns from Seed only, so after a failed open nothing is written but the
        // calling test still goes on. Close has to come last, because the command run next opens
        // the same file itself.
        ASSERT_TRUE(Prefs::Open(dir.path / Prefs::kFileName));
        write();
        Prefs::Close();
    }
};

// The key's hash is printed as a signed 32-bit number, so it can be negative, as for
// "all_inclusive". Hashing needs no store and must not create one, which the last check confirms.
TEST_F(SaveTool, HashPrintsTheHashedKey) {
    auto r = Run({"hash", "abc"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "1099313834\n");
    EXPECT_EQ(Run({"hash", ""}).out, "371857150\n");
    EXPECT_EQ(Run({"hash", "all_inclusive"}).out, "-757041392\n");
    EXPECT_FALSE(fs::exists(dir.path / Prefs::kFileName));
}

// Output is the kind, one space, then the value. An empty string therefore prints as "string "
// with the trailing space kept, which tells it apart from a missing key.
TEST_F(SaveTool, SetThenGetShowsKindAndValue) {
    EXPECT_EQ(Run({"set", "n", "int", "5"}).code, 0);
    EXPECT_EQ(Run({"set", "neg", "int", "-5"}).code, 0);
    EXPECT_EQ(Run({"set", "f", "float", "0.5"}).code, 0);
    EXPECT_EQ(Run({"set", "s", "string", "abc"}).code, 0);
    EXPECT_EQ(Run({"set", "e", "string", ""}).code, 0);
    EXPECT_EQ(Run({"get", "n"}).out, "int 5\n");
    EXPECT_EQ(Run({"get", "neg"}).out, "int -5\n");
    EXPECT_EQ(Run({"get", "f"}).out, "float 0.5\n");
    EXPECT_EQ(Run({"get", "s"}).out, "string abc\n");
    EXPECT_EQ(Run({"get", "e"}).out, "string \n");
    // What the tool wrote is what the game reads.
    ASSERT_TRUE(Prefs::Open(dir.path / Prefs::kFileName));
    // Exact comparison is fine for the float too: 0.5 has an exact binary form, so no rounding can
    // creep in between the text argument and the stored value.
    EXPECT_EQ(Prefs::GetInt("n"), 5);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.5f);
}

TEST_F(SaveTool, AbsentKeyAndMissingStoreFailWithoutCreatingAStore) {
    // set is left out of this list because it creates the store when there is none. These four
    // commands must fail instead and leave the folder without a store file.
    for (auto args : std::vector<std::vector<std::string>>{
             {"get", "k"}, {"list"}, {"decode", "k"}, {"delete", "k"}}) {
        auto r = Run(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find("No save store at " + (dir.path / "prefs.db").string()),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_FALSE(fs::exists(dir.path / Prefs::kFileName));

    // Creates the store with a different key, so that the failures below are about the key and no
    // longer about the missing file.
    Run({"set", "other", "int", "1"});
    auto r = Run({"get", "k"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "\"k\" is not in the store\n");
    EXPECT_EQ(Run({"delete", "k"}).code, 1);
}

TEST_F(SaveTool, MalformedValuesAreRefusedAndNothingIsStored) {
    struct Case {
        const char* kind;
        const char* value;
    };
    // The int cases cover trailing text, a value above the 32-bit maximum of 2147483647, an empty
    // argument and a fraction. The float "1,5" must be refused as a whole, not read as 1 up to the
    // comma.
    for (Case c : {Case{"int", "5x"}, Case{"int", "99999999999"}, Case{"int", ""},
                   Case{"int", "1.5"}, Case{"float", "abc"}, Case{"float", "1,5"}}) {
        auto r = Run({"set", "k", c.kind, c.value});
        EXPECT_EQ(r.code, save::EXIT_MALFORMED) << c.kind << " " << c.value;
        EXPECT_NE(r.err.find("Malformed"), std::string::npos) << r.err;
    }
    // An unknown kind, a missing value and an unknown command are usage errors. Only a non-zero
    // exit code is required here, not a particular one.
    EXPECT_NE(Run({"set", "k", "double", "1"}).code, 0);
    EXPECT_NE(Run({"set", "k", "int"}).code, 0);
    EXPECT_NE(Run({"frobnicate"}).code, 0);
    // A valid set would have created the file, so its absence shows that arguments are checked
    // before the store is opened for writing.
    EXPECT_FALSE(fs::exists(dir.path / Prefs::kFileName));
}

TEST_F(SaveTool, DeleteRemovesTheKey) {
    Run({"set", "k", "int", "1"});
    EXPECT_EQ(Run({"delete", "k"}).code, 0);
    EXPECT_EQ(Run({"get", "k"}).code, 1);
}

TEST_F(SaveTool, ListPrintsEveryKeyWithKindAndValue) {
    // The keys are written in the order b, a, c, but the listing is expected in the order a, b, c,
    // so the output does not depend on the order of writing.
    Seed([] {
        Prefs::SetString("b", "two\nlines");
        Prefs::SetInt("a", 1);
        Prefs::SetFloat("c", 2.5f);
    });
    auto r = Run({"list"});
    EXPECT_EQ(r.code, 0);
    // Strings are quoted and escaped in a listing, unlike in get. The line break inside
    // "two\nlines" comes out as a backslash and an n, which keeps one key to one line for scripts
    // that split the output.
    EXPECT_EQ(r.out, "a\tint 1\nb\tstring \"two\\nlines\"\nc\tfloat 2.5\n");
}

TEST_F(SaveTool, DirSelectsTheStoreFolder) {
    testing::TempDir other;
    std::ostringstream out, err;
    // Calls save::Run directly with the full argument list, program name first, so that --dir
    // names the second folder and not the fixture's own.
    ASSERT_EQ(
        save::Run({"vorn-save", "--dir", other.path.string(), "set", "k", "int", "3"}, out, err),
        0);
    EXPECT_TRUE(fs::exists(other.path / Prefs::kFileName));
    // The fixture's folder must not have received the key, so the same get without the other
    // folder fails.
    EXPECT_EQ(Run({"get", "k"}).code, 1);
}

// One row of the decode table. write fills the store through the game's code, args is what follows
// "decode" on the command line, and json is the expected output without its final line break. name
// becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
struct DecodeCase {
    const char* name;
    std::function<void()> write;
    std::vector<std::string> args;
    const char* json;
};

// The fixture already derives from GoogleTest's Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base. The leading :: is needed because
// testing:: alone means the project's own namespace here.
class SaveToolDecode : public SaveTool, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(SaveToolDecode, PrintsWhatWasWrittenAsJson) {
    Seed(GetParam().write);
    std::vector<std::string> args{"decode"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    auto r = Run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    // The comparison is on text, not on parsed JSON, so member order, spacing and number format
    // all count. A colour must come out as r, g, b, a, for example, and not in alphabetical order.
    EXPECT_EQ(r.out, std::string(GetParam().json) + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// The Long row uses 1 << 32, which is 4294967296 and does not fit in 32 bits, so a truncated value
// would show up as 0. The two SingleVector3 rows write the same data: without --as it decodes as
// the plain float list [1,2,3], and only --as vector3 gives it x, y and z. The stored form alone
// does not say that it was a vector.
INSTANTIATE_TEST_SUITE_P(
    Forms, SaveToolDecode,
    ::testing::Values(
        DecodeCase{"BoolTrue",
                   [] { EP::SetBool("k", true); },
                   {"k"},
                   R"({"type":"boolean","value":true})"},
        DecodeCase{"BoolFalse",
                   [] { EP::SetBool("k", false); },
                   {"k"},
                   R"({"type":"boolean","value":false})"},
        DecodeCase{"Long",
                   [] { EP::SetLong("t", int64_t(1) << 32); },
                   {"t"},
                   R"({"type":"long","value":4294967296})"},
        DecodeCase{
            "NegativeLong", [] { EP::SetLong("t", -2); }, {"t"}, R"({"type":"long","value":-2})"},
        DecodeCase{"IntArray",
                   [] {
                       EP::SetIntArray("k", {1, -2});
                   },
                   {"k"},
                   R"({"type":"Int32","value":[1,-2]})"},
        DecodeCase{"FloatArray",
                   [] {
                       // 0.1f is not exactly 0.1; widened to double it would print as
                       // 0.10000000149011612. The expected 0.1 requires the shortest text that
                       // still identifies the float.
                       EP::SetFloatArray("k", {0.5f, 0.1f});
                   },
                   {"k"},
                   R"({"type":"Float","value":[0.5,0.1]})"},
        DecodeCase{"EmptyFloatArray",
                   [] { EP::SetFloatArray("k", {}); },
                   {"k"},
                   R"({"type":"Float","value":[]})"},
        DecodeCase{"BoolArray",
                   [] {
                       EP::SetBoolArray("k", {true, false, true});
                   },
                   {"k"},
                   R"({"type":"Bool","value":[true,false,true]})"},
        DecodeCase{"StringArray",
                   [] {
                       // The first element contains a | and the second contains quotes, so the
                       // test fails if an element is split at the bar or if quotes reach the JSON
                       // unescaped.
                       EP::SetStringArray("k", std::vector<std::string>{"a|b", "\"q\""});
                   },
                   {"k"},
                   R"({"type":"String","value":["a|b","\"q\""]})"},
        DecodeCase{"Vector2Array",
                   [] { EP::SetVector2Array("k", {Vec2(1, 2)}); },
                   {"k"},
                   R"({"type":"Vector2","value":[{"x":1,"y":2}]})"},
        DecodeCase{"Vector3Array",
                   [] { EP::SetVector3Array("k", {Vec3(1, 2, 3)}); },
                   {"k"},
                   R"({"type":"Vector3","value":[{"x":1,"y":2,"z":3}]})"},
        DecodeCase{"QuaternionArray",
                   [] { EP::SetQuaternionArray("k", {QuatIdentity()}); },
                   {"k"},
                   R"({"type":"Quaternion","value":[{"x":0,"y":0,"z":0,"w":1}]})"},
        DecodeCase{"ColorArray",
                   [] { EP::SetColorArray("k", {Color(1, 0.5f, 0, 1)}); },
                   {"k"},
                   R"({"type":"Color","value":[{"r":1,"g":0.5,"b":0,"a":1}]})"},
        DecodeCase{"SingleVector3",
                   [] { EP::SetVector3("k", Vec3(1, 2, 3)); },
                   {"k", "--as", "vector3"},
                   R"({"type":"Vector3","value":{"x":1,"y":2,"z":3}})"},
        DecodeCase{"SingleVector3Plain",
                   [] { EP::SetVector3("k", Vec3(1, 2, 3)); },
                   {"k"},
                   R"({"type":"Float","value":[1,2,3]})"},
        DecodeCase{"SingleColor",
                   [] { EP::SetColor("k", Color(0, 0, 1, 0.25f)); },
                   {"k", "--as", "color"},
                   R"({"type":"Color","value":{"r":0,"g":0,"b":1,"a":0.25}})"},
        DecodeCase{"SingleQuaternion",
                   [] { EP::SetQuaternion("k", Quat(0.5f, 0.5f, 0.5f, 0.5f)); },
                   {"k", "--as", "quaternion"},
                   R"({"type":"Quaternion","value":{"x":0.5,"y":0.5,"z":0.5,"w":0.5}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the failure table. The key under test is "k" in all rows, and error need only occur
// somewhere in the error text.
struct DecodeFailCase {
    const char* name;
    std::function<void()> write;
    const char* error;
};

class SaveToolDecodeFailure : public SaveTool,
                              public ::testing::WithParamInterface<DecodeFailCase> {};

TEST_P(SaveToolDecodeFailure, ReportsAndExitsOne) {
    Seed(GetParam().write);
    auto r = Run({"decode", "k"});
    EXPECT_EQ(r.code, 1);
    // A failed decode must print no partial JSON, since a caller may be reading the output through
    // a pipe.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
}

// The Absent row stores another key first, so that the store exists and the error concerns the
// key. A plain int is only decodable as a boolean, which is why 5 is refused, and a plain float
// has no decoded form at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveToolDecodeFailure,
    ::testing::Values(
        DecodeFailCase{"NotBase64", [] { Prefs::SetString("k", "%%%"); },
                       "Corrupt preference file for k"},
        DecodeFailCase{"BadLength", [] { Prefs::SetString("k", "BAAAgD8="); },
                       "Corrupt preference file for k"},
        DecodeFailCase{"TextCutShort", [] { Prefs::SetString("k", "AwIB|ab"); },
                       "Corrupt preference file for k"},
        DecodeFailCase{"EmptyText", [] { Prefs::SetString("k", ""); },
                       "Corrupt preference file for k"},
        DecodeFailCase{"UnknownMarker", [] { Prefs::SetString("k", "CQ=="); }, "unknown marker 9"},
        DecodeFailCase{"PlainFloat", [] { Prefs::SetFloat("k", 1.f); }, "plain float"},
        DecodeFailCase{"IntThatIsNotABoolean", [] { Prefs::SetInt("k", 5); }, "not a boolean"},
        DecodeFailCase{"Absent", [] { Prefs::SetInt("other", 1); }, "\"k\" is not in the store"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTool, DecodeAsVectorRefusesAnArrayOfAnotherType) {
    // Two elements would fit a Vector2 by count, so it is the stored element type that has to
    // cause the refusal. The message names the type that was found.
    Seed([] { EP::SetIntArray("k", {1, 2}); });
    auto r = Run({"decode", "k", "--as", "vector2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Int32"), std::string::npos) << r.err;
}

// --- stores the tool cannot use as asked ---------------------------------------------------------

TEST_F(SaveTool, ReadingACorruptStoreMovesItAsideAndFails) {
    // Fixes the clock, because the moved file's name contains the current time. This value yields
    // the 20261223T064000Z expected below.
    DateTime::SetUtcNowOverride(kStampTicks);
    for (auto args : std::vector<std::vector<std::string>>{{"list"}, {"get", "k"}}) {
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before the command runs.
        std::ofstream(dir.path / Prefs::kFileName) << "not a database, whatever it once was";
        const fs::path aside = dir.path / "prefs.db.corrupt-20261223T064000Z";
        auto r = Run(args);
        EXPECT_EQ(r.code, save::EXIT_NOT_FOUND) << args[0];
        EXPECT_NE(r.err.find("could not be used (it is not a database); it was moved to " +
                             aside.string() + " and nothing could be read from it"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The damaged bytes must survive the move unchanged, so that someone can still try to
        // recover them by hand.
        std::ifstream in(aside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  "not a database, whatever it once was");
        // The clock stands still, so the second pass expects the same name for the moved file.
        // Emptying the folder frees that name and ensures that the file found next time is a new
        // one.
        for (auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
    }
    // The override is static and outlives this test, so it is put back to 0 for the tests that
    // follow in the same process.
    DateTime::SetUtcNowOverride(0);
}

// Here a corrupt store is no failure: set needs nothing from the old content, so it exits with 0
// and mentions the move in the error text. The commands that only read fail in the same situation.
TEST_F(SaveTool, WritingOverACorruptStoreStartsAFreshOneAndSaysWhereTheOldWent) {
    std::ofstream(dir.path / Prefs::kFileName) << "not a database";
    auto r = Run({"set", "k", "int", "4"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("it was moved to"), std::string::npos) << r.err;
    EXPECT_EQ(Run({"get", "k"}).out, "int 4\n");
}

TEST_F(SaveTool, AFifoNamedLikeTheStoreIsRefusedWithoutWaitingForIt) {
    // Opening a FIFO for reading blocks until a writer appears, so a command that opened it would
    // hang this test instead of failing it.
    ASSERT_EQ(mkfifo((dir.path / Prefs::kFileName).c_str(), 0600), 0);
    for (auto args : std::vector<std::vector<std::string>>{
             {"list"}, {"get", "k"}, {"set", "k", "int", "1"}, {"delete", "k"}}) {
        auto r = Run(args);
        EXPECT_EQ(r.code, save::EXIT_NOT_FOUND) << args[0];
        EXPECT_NE(r.err.find("prefs.db is not a regular file"), std::string::npos) << r.err;
    }
    // Unlike a corrupt file, the FIFO is neither moved aside nor replaced, not even by set.
    EXPECT_TRUE(fs::is_fifo(dir.path / Prefs::kFileName));
}

TEST_F(SaveTool, OnAFullDiskReadsWorkAndWritesAndDeletesFail) {
    // The store is filled before the disk is made full, since these writes have to succeed.
    Seed([] {
        Prefs::SetInt("a", 1);
        Prefs::SetInt("b", 2);
    });
    testing::FullDiskVfs disk;
    disk.full = true;
    auto list = Run({"list"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "a\tint 1\nb\tint 2\n");
    // Reading succeeds with exit code 0, and the notice about the full disk goes to the error text
    // only, so the listing itself stays clean for scripts.
    EXPECT_NE(list.err.find("Reading the save store at"), std::string::npos) << list.err;
    EXPECT_NE(list.err.find("the disk is full"), std::string::npos) << list.err;
    EXPECT_EQ(Run({"get", "b"}).out, "int 2\n");
    // delete must fail as well: removing a key is still a write to the store, even though it adds
    // no data.
    for (auto args :
         std::vector<std::vector<std::string>>{{"delete", "a"}, {"set", "c", "int", "3"}}) {
        auto r = Run(args);
        EXPECT_EQ(r.code, save::EXIT_NOT_FOUND) << args[0];
        EXPECT_NE(r.err.find("Cannot open the save store at"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    }
    disk.full = false;
    // With space available again the listing is the same as before, so neither the refused delete
    // nor the refused set left a partial change.
    EXPECT_EQ(Run({"list"}).out, "a\tint 1\nb\tint 2\n");
}

}  // namespace
}  // namespace vorn
