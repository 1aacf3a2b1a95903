/*
 * Runs the save tool's tuning command and checks its exit code, the JSON object on the first line
 * of its output, the log lines after it and the error text. With --apply the state comes from the
 * command line; without it the command shows what is stored for the car in the prefs file under
 * the fixture's directory. Tests that need a stored state open that file, write the string and
 * close it before they run the command.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "garage/CarTuningController.h"
#include "support/SaveToolFixture.h"
#include "tools/save/SaveCommands.h"

namespace vorn {
namespace {

class TuningTool : public testing::SaveToolFixture {
protected:
    // Log lines follow the JSON in the same output and would make the parse throw, so the text is
    // cut at the first newline. Without a newline the whole text is parsed.
    static nlohmann::json FirstLine(const std::string& out) {
        return nlohmann::json::parse(out.substr(0, out.find('\n')));
    }
};

TEST_F(TuningTool, ApplyShowsTheValuesAndTheLogLines) {
    auto r = Run({"tuning", "sedan", "--apply", "3|PLAYER|0|0.5|[False-]"});
    EXPECT_EQ(r.code, 0) << r.err;
    auto j = FirstLine(r.out);
    EXPECT_EQ(j["accepted"], true);
    EXPECT_EQ(j["colorIndex"], 3);
    EXPECT_EQ(j["number"], "PLAYER");
    EXPECT_EQ(j["wheelColor"], 0);
    EXPECT_EQ(j["tone"], 0.5);
    EXPECT_EQ(j["hasDecals"], false);
    EXPECT_NE(r.out.find("Applying tuning state to Sedan (Garage). State 3|PLAYER|0|0.5|[False-]"),
              std::string::npos);
}

TEST_F(TuningTool, ARejectedStringExitsNonZeroAndTheLogSaysWhy) {
    // The body colour test below uses the same car with wheel colour 0 and is accepted, so the 9
    // in the third field is what gets this string refused.
    auto r = Run({"tuning", "coupe", "--apply", "3|AB|9|0.25|[False-]"});
    EXPECT_EQ(r.code, save::EXIT_NOT_FOUND);
    EXPECT_NE(r.err.find("rejected"), std::string::npos) << r.err;
    auto j = FirstLine(r.out);
    EXPECT_EQ(j["accepted"], false);
    EXPECT_EQ(j["number"], "PLAYER");  // back to the defaults
    EXPECT_NE(r.out.find("Coupe (Garage) : Cannot deserrialize tuning state 3|AB|9|0.25|[False-]"),
              std::string::npos);
}

TEST_F(TuningTool, ShowsTheStoredStateOrSaysThereIsNone) {
    auto none = Run({"tuning", "van"});
    EXPECT_EQ(none.code, save::EXIT_NOT_FOUND);
    ASSERT_TRUE(Prefs::Open(dir.path / Prefs::kFileName));
    // The tone is written with a decimal comma, and the check below expects it to read as 0.25.
    Prefs::SetString(CarTuningController::TuningPrefsTagOf("van"),
                     "4|VAN 1|1|0,25|[True-iVBORw0KGgoAAAANSUhEUgAAAEAAAAAgCAYAAACinX6E]");
    Prefs::Close();
    auto r = Run({"tuning", "van"});
    EXPECT_EQ(r.code, 0) << r.err;
    auto j = FirstLine(r.out);
    EXPECT_EQ(j["colorIndex"], 4);
    EXPECT_EQ(j["number"], "VAN 1");
    EXPECT_EQ(j["wheelColor"], 1);
    EXPECT_EQ(j["tone"], 0.25);
    EXPECT_EQ(j["hasDecals"], true);
    ASSERT_EQ(j["decals"].size(), 1u);
    EXPECT_EQ(j["decals"][0]["width"], 64);
    EXPECT_EQ(j["decals"][0]["height"], 32);
}

TEST_F(TuningTool, AnOutOfRangeBodyColourIsAcceptedButLogged) {
    auto r = Run({"tuning", "coupe", "--apply", "99|AB|0|0.25|[False-]"});
    EXPECT_EQ(r.code, 0) << r.err;
    auto j = FirstLine(r.out);
    EXPECT_EQ(j["accepted"], true);
    EXPECT_EQ(j["number"], "AB");
    EXPECT_NE(r.out.find("body colour 99 is not in the list"), std::string::npos) << r.out;
}

TEST_F(TuningTool, AStoredStringOfSeparatorsIsReportedAsUnreadable) {
    ASSERT_TRUE(Prefs::Open(dir.path / Prefs::kFileName));
    // Each underscore separates two textures, so this string holds 1,048,577 empty ones and must
    // be stopped by the count limit.
    Prefs::SetString(CarTuningController::TuningPrefsTagOf("van"),
                     "1|V|0|0.5|[True-" + std::string(1 << 20, '_') + "]");
    Prefs::Close();
    auto r = Run({"tuning", "van"});
    EXPECT_EQ(r.code, save::EXIT_NOT_FOUND);
    EXPECT_NE(r.err.find("decal textures, at most"), std::string::npos) << r.err.substr(0, 300);
}

TEST_F(TuningTool, AnUnknownCarIsReported) {
    auto r = Run({"tuning", "nosuchcar", "--apply", "0|A|0|0.5|[False-]"});
    EXPECT_EQ(r.code, save::EXIT_NOT_FOUND);
    EXPECT_NE(r.err.find("No car nosuchcar"), std::string::npos);
}

}  // namespace
}  // namespace vorn
